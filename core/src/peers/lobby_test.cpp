/*
 * Feeds JSON bodies to the lobby reader and compares the servers, their order by drivers, the cut
 * flag and the byte count with what is expected. Small helpers build the bodies and listings, and
 * tables of cases hold the edge values. The reading in pieces is checked against a reading of the
 * whole body, which other tests pin to literal results. The tests at the end cover the text shown
 * when there are no servers, the host list, session names and the filter over finished listings.
 */
#include "peers/lobby.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/text.h"
#include "platform/unicode.h"

namespace vd::ac {
namespace {

// What one element of the lobby's array reads to; nullopt when it is dropped (fails or is not usable).
std::optional<Listing> one(const std::string& element) {
    // The element goes through the reader of whole bodies, so an element that is not JSON at all
    // also gives nullopt: it empties the list, and that looks the same here as an element dropped
    // alone.
    auto servers = read_lobby_body("[" + element + "]").servers;
    if (servers.empty()) return std::nullopt;
    EXPECT_EQ(servers.size(), 1u);
    return servers[0];
}

TEST(Listing, ReadsOrDropsEachElementByItsFields) {
    struct Case {
        const char* element;
        bool kept;
    };
    // The numbers sit on the edges of their fields: cport runs from 1 to 65535, clients up to
    // 4294967295 (32 bits unsigned), timeleft over the signed 64-bit range. 1e2 and 2.0 fail
    // although their values are whole, because an integer must be written as one. An unknown key
    // may repeat and hold anything that is JSON, even 1e999, while a known key may not repeat. In
    // the array form ["a",1,2] the 1 is port and the 2 is cport, so ["a",1,0] is dropped for a
    // cport of 0.
    const Case cases[] = {
        {R"({"ip":"1.2.3.4","cport":9600})", true},
        {R"({"ip":"1.2.3.4"})", false},            // no cport
        {R"({"ip":"1.2.3.4","cport":0})", false},  // cport 0
        {R"({"ip":"","cport":9600})", false},      // empty ip
        {R"({"ip":" ","cport":9600,"tport":0,"name":""})", true},
        {R"({"ip":"a","cport":65535})", true},
        {R"({"ip":"a","cport":65536})", false},
        {R"({"ip":"a","cport":1,"clients":-1})", false},
        {R"({"ip":"a","cport":1,"clients":4294967295})", true},
        {R"({"ip":"a","cport":1,"clients":4294967296})", false},
        {R"({"ip":"a","cport":1,"clients":1e2})", false},
        {R"({"ip":"a","cport":1,"clients":2.0})", false},
        {R"({"ip":"a","cport":1,"timeleft":12.5})", false},
        {R"({"ip":"a","cport":1,"timeleft":-9223372036854775808})", true},
        {R"({"ip":"a","cport":1,"timeleft":9223372036854775808})", false},
        {R"({"ip":"a","cport":1,"timeleft":9223372036854775807})", true},
        {R"({"ip":"a","cport":1,"clients":18446744073709551616})", false},
        {R"({"ip":"a","cport":01})", false},  // a leading zero is not JSON
        {R"({"ip":"a","cport":1,"track":null})", false},
        {R"({"ip":"a","cport":1,"pass":1})", false},
        {R"({"ip":"a","cport":1,"cars":["x",1]})", false},
        {R"({"ip":"a","cport":1,"sessiontypes":[1,"2"]})", true},
        {R"({"ip":"a","cport":1,"sessiontypes":[1,-2]})", false},
        {R"({"ip":"a","cport":1,"name":"x","name":"x"})", false},  // repeated, even when equal
        {R"({"ip":"a","cport":1,"x":1,"x":{"deep":[{"a":null}]}})", true},
        {R"({"ip":"a","cport":1,"extra":1e999,"big":1234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890})",
         true},
        {R"({"IP":"a","cport":1})", false},  // keys match exactly
        // Quoted integers: exactly a decimal integer in range.
        {R"({"ip":"a","cport":"9600"})", true},
        {R"({"ip":"a","cport":"96x"})", false},
        {R"({"ip":"a","cport":" 9600"})", false},
        {R"({"ip":"a","cport":"+9600"})", false},
        {R"({"ip":"a","cport":"9600.0"})", false},
        {R"({"ip":"a","cport":"96e2"})", false},
        {R"({"ip":"a","cport":""})", false},
        {R"({"ip":"a","cport":1,"clients":"-1"})", false},
        {R"({"ip":"a","cport":1,"timeleft":"-60"})", true},
        // Other kinds of value.
        {R"("1.2.3.4")", false},
        {R"(null)", false},
        {R"(17)", false},
        {R"(["a",1,2])", true},  // the array form; cport second after port
        {R"(["a",1,0])", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        EXPECT_EQ(one(c.element).has_value(), c.kept);
    }
}

TEST(Listing, ArrayFormOfFifteenReadsLikeTheObject) {
    // The values stand in the order ip, port, cport, tport, name, clients, maxclients, track,
    // cars, session, sessiontypes, timeleft, country, pass, pickup. The brackets are left off so
    // that a sixteenth value can be added below. The three ports differ, so a mix-up between them
    // shows.
    const char* fields =
        R"("1.2.3.4",9600,8081,9601,"Név",3,24,"ks-gp",["c1","C2"],3,[0,1,3],-60,["Hungary","HU"],true,true)";
    auto from_array = one(std::string("[") + fields + "]");
    auto from_object = one(
        R"({"ip":"1.2.3.4","port":9600,"cport":8081,"tport":9601,"name":"Név","clients":3,"maxclients":24,
            "track":"ks-gp","cars":["c1","C2"],"session":3,"sessiontypes":[0,1,3],"timeleft":-60,
            "country":["Hungary","HU"],"pass":true,"pickup":true})");
    ASSERT_TRUE(from_array && from_object);
    EXPECT_EQ(*from_array, *from_object);
    // Equality alone would also hold if both forms misread a field in the same way, so a few
    // fields are compared with literal values, the lower-cased copies among them.
    EXPECT_EQ(from_array->cport, 8081);
    EXPECT_EQ(from_array->timeleft, -60);
    EXPECT_EQ(from_array->name_lower, "név");
    EXPECT_THAT(from_array->cars.lower(), testing::ElementsAre("c1", "c2"));
    EXPECT_FALSE(one(std::string("[") + fields + ",1]"));  // sixteen values
}

TEST(Listing, OnlyIpAndCportLeaveEverythingElseAtItsDefault) {
    // The keys come in the other order and cport is quoted, yet the result must equal a listing
    // with just these two fields set. The key joins ip and cport with a colon, the form in which
    // the filter test names its starred servers.
    auto l = one(R"({"cport":"9600","ip":"1.2.3.4"})");
    ASSERT_TRUE(l);
    Listing expected;
    expected.ip = "1.2.3.4";
    expected.cport = 9600;
    EXPECT_EQ(*l, expected);
    EXPECT_EQ(server_key(*l), "1.2.3.4:9600");
}

TEST(Listing, AFailedElementSaysWhyAndTheNextIsStillRead) {
    // The wrong cport is an array with an object inside, so the reader has to pass over the nested
    // value and the fields after it to arrive at the next element.
    auto servers =
        read_lobby_body(R"([{"ip":"a","cport":[1,{"x":2}],"name":"n"}, {"ip":"b","cport":2}])").servers;
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0].ip, "b");

    // A value of the wrong shape gives a failure text, while broken JSON sets `syntax_failed`. The
    // texts are compared exactly. In the second duplicate the repeated name holds a number, and
    // the answer is still the duplicate: the repeated key is noticed before its value's type
    // matters.
    EXPECT_EQ(read_listing(R"({"ip":"a","cport":[1]})").failure, "invalid value, expected struct Listing");
    EXPECT_EQ(read_listing(R"({"name":"a","name":"b"})").failure, "duplicate field `name`");
    EXPECT_EQ(read_listing(R"({"name":"a","name":1})").failure, "duplicate field `name`");
    EXPECT_TRUE(read_listing(R"({"ip":"a"} x)").syntax_failed);
    auto good = read_listing(R"({"ip":"a","cport":1,"cars":["B"]})");
    ASSERT_TRUE(good.listing);
    EXPECT_THAT(good.listing->cars.lower(), testing::ElementsAre("b"));
}

TEST(LobbyBody, MustBeOneArrayElseNoServers) {
    // Blanks may surround the array, but other text before or after it leaves no servers. Broken
    // JSON in any element empties the list, the good listings before it included, unlike an
    // element of the wrong shape, which is dropped alone. A byte order mark counts as text before
    // the array.
    const std::string good = R"({"ip":"a","cport":1})";
    EXPECT_EQ(read_lobby_body(" \n[" + good + "]\r\n ").servers.size(), 1u);
    EXPECT_TRUE(read_lobby_body("[" + good + "] x").servers.empty());
    EXPECT_TRUE(read_lobby_body("[" + good + "][]").servers.empty());
    EXPECT_TRUE(read_lobby_body("[" + good + ",{").servers.empty());
    EXPECT_TRUE(
        read_lobby_body("[" + good + ",{\"ip\":\"b\",}]").servers.empty());  // bad JSON in a later element
    EXPECT_TRUE(read_lobby_body("{\"servers\":[" + good + "]}").servers.empty());
    EXPECT_TRUE(read_lobby_body("\xEF\xBB\xBF[" + good + "]").servers.empty());
    EXPECT_TRUE(read_lobby_body("").servers.empty());
    EXPECT_TRUE(read_lobby_body(std::string(100'000, '[')).servers.empty());
    // Nesting is bounded: 64 levels read, deeper is bad JSON.
    std::string deep62 = std::string(62, '[') + std::string(62, ']');
    // The list is level 1 and the listing level 2, so 62 brackets in `x` reach level 64, and the
    // 63 below reach 65. Since `x` is an unknown key, this shows that skipped values count towards
    // the bound as well.
    EXPECT_EQ(read_lobby_body(R"([{"ip":"a","cport":1,"x":)" + deep62 + "}]").servers.size(), 1u);
    std::string deep63 = std::string(63, '[') + std::string(63, ']');
    EXPECT_TRUE(read_lobby_body(R"([{"ip":"a","cport":1,"x":)" + deep63 + "}]").servers.empty());
}

TEST(LobbyBody, KeepsTheLobbysOrderAndMendsBrokenUtf8) {
    // The byte FF can never occur in UTF-8 and becomes the replacement character U+FFFD, the bytes
    // EF BF BD. The element with an empty ip drops out of the middle, and b stays ahead of a:
    // `servers` is not sorted.
    auto servers = read_lobby_body(
                       "[{\"ip\":\"b\",\"cport\":2,\"name\":\"Zw\xFF\"},{\"ip\":\"\",\"cport\":3},{\"ip\":"
                       "\"a\",\"cport\":1}"
                       "]")
                       .servers;
    ASSERT_EQ(servers.size(), 2u);
    EXPECT_EQ(servers[0].ip, "b");
    EXPECT_EQ(servers[0].name, "Zw\xEF\xBF\xBD");
    EXPECT_EQ(servers[1].ip, "a");
}

// Names are lower-cased a character at a time, each character above ASCII asked of the platform once: the
// result must be the platform's for the whole name, the capital sigma's two forms and characters whose
// lower case is longer or shorter included, and a character met again must come out the same.
TEST(LobbyBody, NamesLowerCaseAsThePlatformDoesThemWhole) {
    // Some literals are split because a \x escape takes in every hex digit after it: \x9E followed
    // directly by the E of STRAẞE would be one escape. Lengths change both ways here: Ⱥ goes from
    // two bytes to three, Ɫ from three to two, and İ becomes an i with a combining dot.
    const char* names[] = {
        "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3 \xCE\xA3\xCE\x9F\xCE\xA6\xCE\x99\xCE\x91\xCE\xA3",  // ΟΔΟΣ ΣΟΦΙΑΣ
        "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3.\xCE\xA3\xCE\x9F",                                  // ΟΔΟΣ.ΣΟ
        "\xC4\xB0STANBUL \xC4\xB0i",                                                          // İSTANBUL İi
        "STRA\xE1\xBA\x9E"
        "E Gro\xC3\x9F",                   // STRAẞE Groß
        "\xC8\xBA \xE2\xB1\xA2 \xC8\xBA",  // Ⱥ Ɫ Ⱥ
        "E\xCC\x81"
        "COLE \xC3\x89"
        "COLE \xC3\x9C\xC3\x9C",  // combining acute, É, ÜÜ
        // 🏁 Ωmega Ü 🇧🇷 ГО
        "\xF0\x9F\x8F\x81 \xCE\xA9mega \xC3\x9C \xF0\x9F\x87\xA7\xF0\x9F\x87\xB7 \xD0\x93\xD0\x9E",
        "\xF0\x90\x90\x80 \xE6\x97\xA5\xE6\x9C\xAC",  // Deseret, 日本
    };
    // The names share one body, so they share one reader and its kept characters: Ü is met twice
    // in the sixth name and again in the seventh. The port is i + 1 because a cport of 0 would
    // drop the first listing.
    std::string body = "[";
    for (std::size_t i = 0; i < std::size(names); ++i)
        body += fmt::format(R"({}{{"ip":"h","cport":{},"name":"{}"}})", i ? "," : "", i + 1, names[i]);
    const ServerList list = read_lobby_body(body + "]");
    ASSERT_EQ(list.servers.size(), std::size(names));
    for (const Listing& l : list.servers)
        EXPECT_EQ(l.name_lower, platform::to_lower_case(l.name)) << l.name;
    // These literals hold without the platform's help. The sigma that ends a word becomes CF 82
    // and the one that begins ΣΟΦΙΑΣ becomes CF 83, which lower-casing each character alone could
    // not give.
    EXPECT_EQ(list.servers[0].name_lower,
              "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82 \xCF\x83\xCE\xBF\xCF\x86\xCE\xB9\xCE\xB1\xCF\x82");
    EXPECT_EQ(list.servers[2].name_lower, "i\xCC\x87stanbul i\xCC\x87i");
    EXPECT_EQ(list.servers[4].name_lower, "\xE2\xB1\xA5 \xC9\xAB \xE2\xB1\xA5");
}

// Listings with `cars` distinct car ids each, every listing usable.
std::string listings_body(int count, int cars) {
    std::string body = "[";
    for (int i = 0; i < count; ++i) {
        // The remainder keeps cport between 1 and 60000, so no listing is dropped for its port
        // however large `count` is. Each car id holds both `i` and `c`, so no two are equal and
        // the shared copies save nothing: the memory grows with every listing.
        body += fmt::format(R"({}{{"ip":"h","cport":{},"clients":{},"track":"spa","cars":[)", i ? "," : "",
                            i % 60000 + 1, i % 3);
        for (int c = 0; c < cars; ++c)
            body += fmt::format(R"({}"car_{}_{}")", c ? "," : "", i, c);
        body += "]}";
    }
    return body + "]";
}

TEST(LobbyBody, KeepsAtMostItsBoundsAndSaysTheRestWasLeftOut) {
    struct Case {
        const char* what;
        std::string body;
        std::size_t max_servers, max_bytes;
        // 0 where the number kept depends on how much memory the listings take; the test then asks
        // just for more than none, together with `cut`.
        std::size_t kept;
        bool cut;
    };
    const Case cases[] = {
        {"within both", listings_body(100, 2), 100, 1 << 20, 100, false},
        {"past the count", listings_body(100, 2), 10, 1 << 20, 10, true},
        {"past the memory", listings_body(100, 500), 100, 1 << 20, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ServerList list = read_lobby_body(c.body, c.max_servers, c.max_bytes);
        if (c.kept) {
            EXPECT_EQ(list.servers.size(), c.kept);
        } else {
            EXPECT_GT(list.servers.size(), 0u);
        }
        EXPECT_EQ(list.cut, c.cut);
        // `by_drivers` holds indexes into `servers`, so it must cover the listings that were kept
        // and no others, after a cut too.
        EXPECT_EQ(list.by_drivers.size(), list.servers.size());
        // One listing more than the bound at most: the bound is looked at between listings.
        EXPECT_LE(list.bytes, c.max_bytes + 500 * 200);
    }

    // A list longer than a server could ever hold makes its listing of the wrong shape.
    EXPECT_EQ(read_lobby_body(listings_body(1, k_lobby_max_list)).servers.size(), 1u);
    // One car more is still good JSON, but the listing has the wrong shape and is dropped; as it
    // is the only one, the list is empty.
    EXPECT_TRUE(read_lobby_body(listings_body(1, k_lobby_max_list + 1)).servers.empty());
}

TEST(SharedList, CopiesHoldOneListThatOutlivesTheFirstHolder) {
    // The optional lets the first holder be destroyed in the middle of the test. A hundred x's
    // make a text that has to survive that along with the list.
    std::optional<SharedList<SharedText>> first(std::vector<SharedText>{"Italy", std::string(100, 'x')});
    SharedList<SharedText> copy = *first;
    SharedList<SharedText> moved = std::move(copy);
    // Reading `copy` after the move is intended: a list moved from must be empty, and the shared
    // list must have passed to `moved` without being copied.
    EXPECT_TRUE(copy.empty());
    EXPECT_TRUE(moved.same_copy(*first));
    first.reset();
    // By now `moved` is the last holder, so an assignment to itself that let go of the list before
    // taking it again would destroy what it is meant to keep.
    SharedList<SharedText>& itself = moved;
    moved = itself;
    EXPECT_THAT(moved, testing::ElementsAre("Italy", std::string(100, 'x')));
    moved = SharedList<SharedText>{"IT"};
    EXPECT_THAT(moved, testing::ElementsAre("IT"));
    EXPECT_TRUE(SharedList<std::uint32_t>(std::vector<std::uint32_t>{}).same_copy({}))
        << "an empty list holds nothing";
}

TEST(LobbyBody, RepeatedTextsShareOneCopyAndTheOrderByDriversIsMade) {
    // The first two servers repeat one another's texts and lists, the third turns the countries
    // around and writes a_car in small letters, and the last two have no clients and differ in the
    // case of a single car.
    const ServerList list = read_lobby_body(
        R"([{"ip":"h","cport":1,"name":"b","clients":1,"track":"spa","cars":["A_car","b_car"],
             "country":["Italy","IT"],"sessiontypes":[1,2]},
            {"ip":"h","cport":2,"name":"a","clients":1,"track":"spa","cars":["b_car"],
             "country":["Italy","IT"],"sessiontypes":[1,2]},
            {"ip":"g","cport":3,"name":"c","clients":7,"track":"Monza","cars":["a_car"],
             "country":["IT","Italy"],"sessiontypes":[1]},
            {"ip":"g","cport":4,"name":"d","cars":["A_car","b_car"]},
            {"ip":"g","cport":5,"name":"e","cars":["a_car","b_car"]}])");
    ASSERT_EQ(list.servers.size(), 5u);
    const auto& s = list.servers;
    EXPECT_TRUE(s[0].ip.same_copy(s[1].ip));
    EXPECT_TRUE(s[0].track.same_copy(s[1].track));
    // The two car lists differ, yet the one car id they have in common is a single text: texts and
    // lists are shared separately.
    EXPECT_TRUE(s[0].cars[1].same_copy(s[1].cars[0]));
    EXPECT_TRUE(s[0].country.same_copy(s[1].country));
    EXPECT_TRUE(s[0].sessiontypes.same_copy(s[1].sessiontypes));
    EXPECT_THAT(s[2].country, testing::ElementsAre("IT", "Italy")) << "the same texts in another order";
    EXPECT_THAT(s[2].sessiontypes, testing::ElementsAre(1u));
    EXPECT_TRUE(s[0].cars.lower()[0].same_copy(s[2].cars[0])) << "a_car lower-cased is the copy a_car";
    EXPECT_EQ(s[2].track_lower, "monza");
    EXPECT_TRUE(s[0].cars.same_copy(s[3].cars)) << "the same cars are one list";
    // A list is found by the ids of its texts as they were read, so A_car and a_car make two
    // lists, even though the lower-cased lists below hold the same texts.
    EXPECT_FALSE(s[0].cars.same_copy(s[4].cars)) << "cars that differ only in case are another list";
    EXPECT_THAT(s[4].cars, testing::ElementsAre("a_car", "b_car"));
    EXPECT_THAT(s[3].cars, testing::ElementsAre("A_car", "b_car"));
    EXPECT_THAT(s[3].cars.lower(), testing::ElementsAre("a_car", "b_car"));
    EXPECT_THAT(s[4].cars.lower(), testing::ElementsAre("a_car", "b_car"));
    // Server 2 leads with 7 clients. Servers 1 and 0 have one each and go by name, a before b, and
    // 3 and 4 follow with the default of 0, d before e.
    EXPECT_EQ(list.by_drivers, (std::vector<std::uint32_t>{2, 1, 0, 3, 4}));
}

TEST(LobbyBody, OrderByDriversBreaksTiesByNameThenTheLobbysOrder) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::uint32_t, std::string>> servers;  // drivers and name, in the lobby's order
        std::vector<std::uint32_t> order;
    };
    // Byte order puts "B" (0x42) before "a" (0x61), and an empty name before both. "Sunday L" is
    // exactly eight bytes, so it ties with the longer names over those eight and comes first for
    // being shorter; then #09, #1 and #10 follow. The explicit length of 20 keeps the zero byte in
    // the name, which must sort after the same name without it and before the ones that go on with
    // a space. Counts of 256 and more must still be ordered by their full value.
    const Case cases[] = {
        {"more drivers first", {{0, "a"}, {24, "a"}, {3, "a"}, {255, "a"}}, {3, 1, 2, 0}},
        {"equal drivers by name in byte order", {{2, "b"}, {2, "B"}, {2, "a"}, {2, ""}}, {3, 1, 2, 0}},
        {"names alike in their first eight bytes",
         {{1, "Sunday League #10"}, {1, "Sunday League #1"}, {1, "Sunday League #09"}, {1, "Sunday L"}},
         {3, 2, 1, 0}},
        {"names alike past sixteen bytes, one the start of others, one with a zero byte",
         {{1, "Sunday League | GT3 #2"},
          {1, "Sunday League | GT3"},
          {1, std::string("Sunday League | GT3\0", 20)},
          {1, "Sunday League | GT3 #10"},
          {1, "Sunday League | GT3 #2"}},
         {1, 2, 3, 0, 4}},
        {"equal keys in the lobby's order", {{5, "x"}, {5, "x"}, {6, "y"}, {5, "x"}}, {2, 0, 1, 3}},
        {"counts past any usual server",
         {{256, "b"}, {4294967295, "z"}, {300, "a"}, {256, "a"}, {255, "a"}, {300, "a"}},
         {1, 2, 5, 3, 0, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Listing> servers;
        for (const auto& [drivers, name] : c.servers) {
            // Just clients and name are set, since the order depends on nothing else; equal pairs
            // must stay as they were given.
            Listing l;
            l.clients = drivers;
            l.name = name;
            servers.push_back(l);
        }
        EXPECT_EQ(list_servers(std::move(servers)).by_drivers, c.order);
    }
}

// The escaped quote in the first name does not end the string, so the brackets and comma after it
// are still text. In the third, the two backslashes are one escaped backslash, and the quote after
// them does end the string. Getting either wrong would shift where the elements seem to begin and
// so change the count the room is made for.
TEST(LobbyBody, RoomIsMadeOnceForAllItsListings) {
    // Commas, brackets and escaped quotes inside names and lists are not elements of the list.
    const ServerList list = read_lobby_body(
        R"([{"ip":"a","cport":1,"name":"x, y ]} \", [{"},
            {"ip":"b","cport":2,"cars":["c,d","e"],"sessiontypes":[1,2,3]},
            {"ip":"c","cport":3,"name":"\\"}, {"ip":"d","cport":4,"name":"{[,,,"},
            {"ip":"e","cport":5,"name":"\\\", [\\\\"}])");
    ASSERT_EQ(list.servers.size(), 5u);
    EXPECT_EQ(list.servers.capacity(), 5u) << "never grown, nor made larger than the list";
}

// The byte count is compared too, so two readings must agree on what they kept in memory as well
// as on the listings, their order and the cut.
bool same_list(const ServerList& a, const ServerList& b) {
    return a.servers == b.servers && a.by_drivers == b.by_drivers && a.cut == b.cut && a.bytes == b.bytes;
}

// The body read as it arrives, in pieces that end at `ends`.
ServerList read_in_pieces(std::string_view body, const std::vector<std::size_t>& ends,
                          std::size_t max_servers, std::size_t max_bytes, std::size_t hold_back) {
    // `ends` must not descend or go past the body: the length `end - from` is unsigned and would
    // wrap. Two equal ends give an empty piece, which the reader must accept. What lies after the
    // last end is taken as the final piece, and finish() comes once everything has been handed
    // over.
    LobbyBodyReader reader(max_servers, max_bytes, std::numeric_limits<std::size_t>::max(), hold_back);
    std::size_t from = 0;
    for (std::size_t end : ends) {
        reader.take(body.substr(from, end - from));
        from = end;
    }
    reader.take(body.substr(from));
    return reader.finish();
}

// However the answer is split into pieces, it reads to the list the whole answer reads to, and that is
// the list of the answer mended whole: each case is cut at every byte, read at every piece.
TEST(LobbyBody, ReadInPiecesReadsAsWhole) {
    const std::string good =
        R"({"ip":"1.2.3.4","port":9600,"cport":8081,"tport":9600,"name":"N\u00fcrburg \"GP\" üß 🏁 \ud83c\udfc1",)"
        R"("clients":3,"maxclients":24,"track":"ks_nordschleife","cars":["bmw_m3_e30","Ferrari_458"],"session":2,)"
        R"("sessiontypes":[1,2,3],"timeleft":600,"country":["DE","Germany"],"pass":false,"pickup":true})";
    const std::string array_form =
        R"(["5.6.7.8",9601,8082,9601,"ÄRGER",0,12,"Spa",["ks_audi_r8"],1,[1],-5,["BE"],true,false])";
    // FF starts no character, C3 A9 is a good é, E2 82 is a three-byte character broken off by the
    // closing quote, and so is the lone C3 of the car. Where a piece ends inside such bytes, the
    // reader cannot yet tell a broken character from one whose rest is still to come.
    const std::string bad_name =
        "{\"ip\":\"b\",\"cport\":2,\"name\":\"Zw\xFF\xC3\xA9\xE2\x82\",\"cars\":[\"\xC3\"]}";
    // The bad bytes here are in a key's value that is skipped: C0 AF is an overlong form, ED A0 80
    // half of a surrogate pair, and F0 9F 8F a four-byte character without its end, this one
    // inside a key. The listing is kept all the same.
    const std::string bad_skipped =
        "{\"ip\":\"c\",\"cport\":3,\"x\":[\"\xC0\xAF\xED\xA0\x80\",{\"\xF0\x9F\x8F\":1}]}";
    const std::string deep62 = std::string(62, '[') + std::string(62, ']');
    const std::string deep63 = std::string(63, '[') + std::string(63, ']');
    constexpr std::size_t any = k_lobby_max_servers;
    struct Case {
        const char* what;
        std::string body;
        std::size_t servers;
        bool cut = false;
        std::size_t max_servers = any, max_bytes = k_lobby_max_bytes;
    };
    // A cut ends the reading, so the broken rest after the second listing does no harm, although
    // the same text would empty a list that was read to its end. With a memory bound of 1 byte one
    // listing is still kept, because the bound is looked at after a listing is in. Bare values, []
    // and {} among the listings are dropped without disturbing their neighbours.
    const Case cases[] = {
        {"a good list",
         "[" + good + "," + array_form + R"(,{"ip":"9.9.9.9","cport":1,"x":{"d":[1,2.5e-3,null,"\\"]}}])", 3},
        {"blanks around and between", " \n[ " + good + " ,\t" + array_form + " ]\r\n ", 2},
        {"bare values among listings",
         "[1234," + good + R"(,true,null,"s",-0.5e+3,[],{},)" + array_form + ",77]", 2},
        {"no listing", "[]", 0},
        {"bad UTF-8 in names and in skipped values",
         "[" + good + "," + bad_name + "," + bad_skipped + "," + good + "]", 4},
        {"a broken later element", "[" + good + R"(,{"ip":"b",}])", 0},
        {"a broken later element after bad UTF-8", "[" + good + "," + bad_name + R"(,{"ip":"b",}])", 0},
        {"text after the list", "[" + good + "] x", 0},
        {"bad UTF-8 after the list", "[" + good + "]\xFF", 0},
        {"a list never closed", "[" + good + ",12", 0},
        {"not a list", "ERROR,no,servers", 0},
        {"nesting at the bound", "[" + good + R"(,{"ip":"a","cport":1,"x":)" + deep62 + "}]", 2},
        {"nesting past the bound", "[" + good + R"(,{"ip":"a","cport":1,"x":)" + deep63 + "}]", 0},
        {"cut by count, the broken rest unread", "[" + good + "," + array_form + "," + good + R"(,{"ip":})",
         2, true, 2},
        {"cut by count after bad UTF-8", "[" + bad_name + "," + good + "," + bad_skipped + ",\xFF]", 2, true,
         2},
        {"cut by memory", "[" + good + "," + array_form + "]", 1, true, any, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ServerList whole = read_lobby_body(c.body, c.max_servers, c.max_bytes);
        EXPECT_EQ(whole.servers.size(), c.servers);
        EXPECT_EQ(whole.cut, c.cut);
        EXPECT_TRUE(same_list(read_lobby_body(utf8_lossy(c.body), c.max_servers, c.max_bytes), whole));
        // The splits at 0 and at the body's size are included: they give an empty first piece and
        // an empty last one.
        for (std::size_t at = 0; at <= c.body.size(); ++at)
            ASSERT_TRUE(same_list(read_in_pieces(c.body, {at}, c.max_servers, c.max_bytes, 1), whole))
                << "split at " << at;
        // The ends 0, 1, 2 and so on make an empty piece and then pieces of one byte, the last
        // byte coming with the final take.
        std::vector<std::size_t> every_byte(c.body.size());
        std::iota(every_byte.begin(), every_byte.end(), 0);
        EXPECT_TRUE(same_list(read_in_pieces(c.body, every_byte, c.max_servers, c.max_bytes, 1), whole));
    }
}

// A generated list of 200 listings, a few with bytes that are not UTF-8, read in pieces of random sizes.
TEST(LobbyBody, ReadInRandomPiecesReadsAsWhole) {
    std::string body = "[";
    for (int i = 0; i < 200; ++i) {
        const std::string name = i % 50 == 7 ? "Bad \xFF\xE2\x82 n"
                                 : i % 3     ? "Ünïcode ΣΟΦΙΑΣ 日本 🏁"
                                             : "Plain \\\"q\\\"";
        // Every seventh listing gets cport 0 and is dropped: 29 of the 200, which leaves 171, so
        // the limit of 150 below does cut the list. The z's in the skipped `x` run from 0 to 480
        // bytes, so that a small piece may lie wholly inside a skipped string and a large one may
        // span several listings.
        body += fmt::format(
            R"({}{{"ip":"10.0.{}.{}","cport":{},"name":"{} {}","clients":{},"track":"t{}","cars":["a","c{}"],)"
            R"("sessiontypes":[{},2],"country":["C{}"],"x":[{{"y":"{}"}}, 1.5e3]}})",
            i ? "," : "", i / 250, i % 250, i % 7 ? i + 1 : 0, name, i, i % 11, i % 5, i % 9, i % 3, i % 4,
            std::string(static_cast<std::size_t>(i % 13) * 40, 'z'));
    }
    body += "]";
    struct Limits {
        std::size_t max_servers, max_bytes;
    };
    for (const Limits limits : {Limits{k_lobby_max_servers, k_lobby_max_bytes},
                                Limits{150, k_lobby_max_bytes}, Limits{k_lobby_max_servers, 40'000}}) {
        const ServerList whole = read_lobby_body(body, limits.max_servers, limits.max_bytes);
        // Without this, two lists that are both empty or nearly so would compare equal and prove
        // little.
        ASSERT_GT(whole.servers.size(), 20u);
        // The seed comes from the limits, and the numbers are used by plain remainder: the
        // standard fixes the output of mt19937 but not that of its distributions, so a failing
        // round can be repeated anywhere.
        std::mt19937 random(static_cast<std::uint32_t>(limits.max_servers + limits.max_bytes));
        for (int round = 0; round < 30; ++round) {
            std::vector<std::size_t> ends;
            // The largest piece doubles from 1 byte in round 0 to 2048 in round 11, then starts
            // over. Adding 1 to the remainder keeps the ends rising, and stopping at the body's
            // size leaves at least one byte for the final take.
            const std::size_t largest = std::size_t{1} << (round % 12);
            for (std::size_t end = 0;;) {
                end += 1 + random() % largest;
                if (end >= body.size()) break;
                ends.push_back(end);
            }
            const std::size_t hold_back = round % 3 == 0 ? 1 : round % 3 == 1 ? 700 : k_lobby_hold_back;
            ASSERT_TRUE(
                same_list(read_in_pieces(body, ends, limits.max_servers, limits.max_bytes, hold_back), whole))
                << "round " << round;
        }
    }
}

TEST(LobbyText, FromTheBodyOfAnAnswerWithoutServers) {
    const std::string remark =
        " answered with no servers \xE2\x80\x94 it lists them only for a signed-in Steam account, and none "
        "was "
        "found here";
    struct Case {
        std::string body;
        std::string with_account, without;
    };
    // The prefix counts in capitals alone: "error" stays in the text as its first part. The body
    // is trimmed before the prefix is looked for, but the blanks after "ERROR," are kept. Each
    // control character becomes one space, so \r\n gives two, and U+0085, two bytes long, gives
    // one. A text of 200 letters is shown and one of 201 is not, nor is a body that begins like a
    // list. The remark about the account appears just where there is no text to show and no
    // account.
    const std::vector<Case> cases = {
        {"ERROR,first,second", "h: first \xE2\x80\x94 second", "h: first \xE2\x80\x94 second"},
        {"ERROR,", "h: ", "h: "},
        {"error,a,b", "h: error \xE2\x80\x94 a \xE2\x80\x94 b", "h: error \xE2\x80\x94 a \xE2\x80\x94 b"},
        {"  ERROR,  spaced \n", "h:   spaced", "h:   spaced"},
        {"ERROR,line\r\nbreak\x01\x7F end \xC2\x85!", "h: line  break   end  !", "h: line  break   end  !"},
        {"[]", "h answered with no servers", "h" + remark},
        {"[ not json", "h answered with no servers", "h" + remark},
        {"", "h answered with no servers", "h" + remark},
        {" \n ", "h answered with no servers", "h" + remark},
        {std::string(200, 'x'), "h: " + std::string(200, 'x'), "h: " + std::string(200, 'x')},
        {std::string(201, 'x'), "h answered with no servers", "h" + remark},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(no_servers_text("h", c.body, true), c.with_account);
        EXPECT_EQ(no_servers_text("h", c.body, false), c.without);
    }
}

TEST(LobbyHosts, StoredListAsItIsOrTheBuiltInHost) {
    EXPECT_THAT(lobby_hosts({}), testing::ElementsAre(std::string(k_builtin_lobby_host)));
    // The blank before b, its port and the repeated a must all come back untouched: a stored list
    // is neither trimmed nor rid of duplicates.
    std::vector<std::string> stored = {" b:81", "a", "a"};
    EXPECT_EQ(lobby_hosts(stored), stored);
}

TEST(LobbyHosts, SteamIdGoesIntoTheAddressOnlyAsPlainDigits) {
    EXPECT_TRUE(is_plain_steam_id("76561198000000000"));
    EXPECT_TRUE(is_plain_steam_id("1"));
    // Twenty nines are more than 64 bits can hold and still pass, so the bound is on the number of
    // digits and not on the value.
    EXPECT_TRUE(is_plain_steam_id(std::string(20, '9')));
    EXPECT_FALSE(is_plain_steam_id(std::string(21, '9')));
    EXPECT_FALSE(is_plain_steam_id(""));
    EXPECT_FALSE(is_plain_steam_id("7656&x=1"));
    EXPECT_FALSE(is_plain_steam_id("-1"));
    EXPECT_FALSE(is_plain_steam_id("\xD9\xA1"));  // an Arabic-Indic digit
}

TEST(Listing, SessionNames) {
    EXPECT_EQ(session_name(0), "Booking");
    EXPECT_EQ(session_name(5), "Time attack");
    EXPECT_EQ(session_name(7), "Drag");
    // A number beyond the named ones gets a general word instead of an empty text.
    EXPECT_EQ(session_name(8), "Session");
}

// --- Filters ---

Listing server(std::string name, std::string ip, std::uint16_t cport, std::uint32_t clients, bool pass,
               std::string track, std::vector<std::string> cars) {
    Listing l;
    l.name = std::move(name);
    l.ip = std::move(ip);
    l.cport = cport;
    l.clients = clients;
    l.pass = pass;
    l.track = std::move(track);
    l.cars = CarList(std::vector<SharedText>(cars.begin(), cars.end()));
    // This has to come last: it makes the lower-cased copies from the fields set above, and the
    // search looks for its text in those copies.
    lower_case_copies(l);
    return l;
}

// A listing names its track as one text, "ks_red_bull_ring-national", while an installed track
// keeps id and layout apart; the filter has to bring the two together.
TrackEntry installed_track(std::string id, std::string layout) {
    TrackEntry t;
    t.id = std::move(id);
    t.layout = std::move(layout);
    return t;
}

CarEntry installed_car(std::string id) {
    CarEntry c;
    c.id = std::move(id);
    return c;
}

TEST(ServerFilter, ChipsAndSearchInOrder) {
    // Each server has an ip of its own, by which the cases name it. The third writes its car as
    // KS_Audi_R8 while ks_audi_r8 is installed, so cars are matched without regard to case. The
    // fourth lacks one of its two cars and the sixth its track. The fifth lists no cars, so its
    // track alone decides whether everything is installed.
    const Listings servers = {
        server("Empty Spa", "1.1.1.1", 8081, 0, false, "spa", {"bmw_m3_e30"}),
        server("Locked Monza", "2.2.2.2", 8082, 5, true, "monza", {"bmw_m3_e30"}),
        server("Ñürburg GT3", "3.3.3.3", 8083, 9, false, "ks_nurburgring-layout_gp_a", {"KS_Audi_R8"}),
        server("Missing car", "4.4.4.4", 8084, 2, false, "spa", {"bmw_m3_e30", "unknown_car"}),
        server("No cars", "5.5.5.5", 8085, 1, false, "ks_red_bull_ring-national", {}),
        server("Not there", "6.6.6.6", 8086, 1, false, "nowhere", {}),
    };
    const std::vector<TrackEntry> tracks = {installed_track("spa", ""), installed_track("monza", ""),
                                            installed_track("ks_nurburgring", "layout_gp_a"),
                                            installed_track("ks_red_bull_ring", "national")};
    const std::vector<CarEntry> cars = {installed_car("bmw_m3_e30"), installed_car("ks_audi_r8")};
    // The second entry has the ip of a server in the list but another cport, so it must star
    // nothing.
    const std::vector<std::string> starred = {"2.2.2.2:8082", "3.3.3.3:9999"};

    struct Case {
        const char* what;
        ServerFlags flags;
        std::string search;
        std::vector<std::string> passing;
    };
    const std::vector<Case> cases = {
        {"nothing set", {}, "", {"1.1.1.1", "2.2.2.2", "3.3.3.3", "4.4.4.4", "5.5.5.5", "6.6.6.6"}},
        {"drivers on it",
         {.drivers_on_it = true},
         "",
         {"2.2.2.2", "3.3.3.3", "4.4.4.4", "5.5.5.5", "6.6.6.6"}},
        {"no password", {.no_password = true}, "", {"1.1.1.1", "3.3.3.3", "4.4.4.4", "5.5.5.5", "6.6.6.6"}},
        {"everything installed",
         {.everything_installed = true},
         "",
         {"1.1.1.1", "2.2.2.2", "3.3.3.3", "5.5.5.5"}},
        {"starred, by ip and cport", {.starred = true}, "", {"2.2.2.2"}},
        {"all four", {true, true, true, true}, "", {}},
        {"search in name", {}, "ñür", {"3.3.3.3"}},
        {"search in track", {}, "monza", {"2.2.2.2"}},
        {"search in cars, any case", {}, "audi_r8", {"3.3.3.3"}},
        {"search not lower-cased", {}, "Spa", {}},
        {"search untrimmed", {}, " spa", {"1.1.1.1"}},
        {"chips then search", {.drivers_on_it = true}, "spa", {"4.4.4.4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto filter = filter_servers(servers, c.flags, tracks, cars, starred, c.search);
        std::vector<std::string> passing;
        // The filter hands out one listing at a time and null at the end. The ips are collected in
        // the order they come, so the comparison also checks that the filter keeps the order of
        // the list.
        while (const Listing* l = filter.next())
            passing.emplace_back(l->ip.view());
        EXPECT_EQ(passing, c.passing);
    }
}

}  // namespace
}  // namespace vd::ac
