/*
 * Drives the ONLINE page's rules through plain values: a test fills an OnlinePageState and some
 * inputs, calls one rule and compares the state or model that comes back. The polling tests pass
 * the time as a number and play the fetch's worker through a channel whose sending end they hold,
 * so neither clock nor network is needed. The list tests follow an answer from being taken to its
 * memo, whose build counters show when work was redone. The row and panel tests start each case
 * from one ordinary listing and change only what the case is about.
 */
#include "app/online_page/server_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>

#include "games/assetto_corsa/content/content_lists.h"

namespace vd::app {
namespace {

ac::Listing listing(std::string name, std::uint32_t clients, std::string track = "monza",
                    std::vector<std::string> cars = {}) {
    ac::Listing l;
    l.ip = "10.0.0." + std::to_string(clients % 250 + 1);
    // Reads the name's length before the name is moved from below; the other order would read a
    // moved-from string.
    l.cport = static_cast<std::uint16_t>(8000 + name.size());
    l.tport = 9600;
    l.name = std::move(name);
    l.clients = clients;
    l.maxclients = 24;
    l.track = std::move(track);
    l.cars = ac::CarList(std::vector<SharedText>(cars.begin(), cars.end()));
    // Comes last because it works from the texts already in the listing.
    ac::lower_case_copies(l);
    return l;
}

ac::CarEntry listed_car(std::string id, std::string name = "Car") {
    ac::CarEntry c;
    c.id = std::move(id);
    c.name = std::move(name);
    return c;
}

// An empty layout stands for a circuit installed without named layouts, as "spa" is in several
// tests.
ac::TrackEntry listed_track(std::string id, std::string layout = {}, std::string name = "Track") {
    ac::TrackEntry t;
    t.id = std::move(id);
    t.layout = std::move(layout);
    t.name = std::move(name);
    return t;
}

// ---- polling ----

struct PollCase {
    std::string what;
    // Receives the loop's sender slot so a case can keep its channel open after the function
    // returns. A case that leaves the slot empty has no open sender, which is what the
    // ended-channel case relies on.
    std::function<void(OnlinePageState&, std::optional<Sender<FetchResult>>&)> before;
    double now;
    LobbyPoll expected;
    std::function<void(const OnlinePageState&)> check;
};

TEST(LobbyPoll, FetchesWhenDueAndTakesTheAnswer) {
    // The returned function copies the time and the error, since it runs long after this call has
    // ended.
    auto answered = [](double at, std::optional<std::string> error) {
        return [=](OnlinePageState& s, std::optional<Sender<FetchResult>>&) {
            s.answered_at = at;
            s.error = error;
            s.servers = {listing("kept", 3)};
        };
    };
    auto fetching = [](std::function<void(Sender<FetchResult>&)> send) {
        return [=](OnlinePageState& s, std::optional<Sender<FetchResult>>& sender) {
            s.servers = {listing("old", 3)};
            auto [tx, rx] = channel<FetchResult>();
            s.fetch = std::move(rx);
            send(tx);
            // Kept even when nothing was sent: dropping the sender would end the channel, and the
            // running fetch would count as a failure.
            sender = std::move(tx);
        };
    };
    // Due times count from answered_at. A good answer at 100 is due again at 190, so 189 starts
    // nothing and 191 does. A failure at 100 is due at 130, so at 129 the next look is 1 s away
    // plus a margin of 0.05, giving 1.05. A failure taken at 50 gives 30.05 the same way, and a
    // running or just started fetch asks for 0.25.
    const PollCase cases[] = {
        {"first poll", [](auto&, auto&) {}, 5.0, {true, 0.25}, nullptr},
        {"89 s after a good answer", answered(100, std::nullopt), 189.0, {false, std::nullopt}, nullptr},
        {"91 s after a good answer", answered(100, std::nullopt), 191.0, {true, 0.25}, nullptr},
        {"29 s after a failure", answered(100, "down"), 129.0, {false, 1.05}, nullptr},
        {"31 s after a failure", answered(100, "down"), 131.0, {true, 0.25}, nullptr},
        {"a running fetch",
         fetching([](auto&) {}),
         500.0,
         {false, 0.25},
         [](const OnlinePageState& s) { EXPECT_TRUE(s.fetch.has_value()); }},
        {"a failure keeps the servers",
         fetching([](auto& tx) { tx.send(fail("h: refused")); }),
         50.0,
         {false, 30.05},
         [](const OnlinePageState& s) {
             EXPECT_EQ(s.error, "h: refused");
             EXPECT_EQ(s.answered_at, 50.0);
             ASSERT_EQ(s.servers.size(), 1u);
             EXPECT_EQ(s.servers[0].name, "old");
             // A failure leaves the answer count alone, so what the memo worked out for the old
             // list still holds.
             EXPECT_EQ(s.answer, 0u);
         }},
        {"servers replace the list",
         fetching([](auto& tx) {
             // Only the list is filled in; nothing worked out beforehand comes with it.
             tx.send(FetchedList{ac::list_servers({listing("a", 1), listing("b", 2)}), {}, {}});
         }),
         50.0,
         {false, std::nullopt},
         [](const OnlinePageState& s) {
             EXPECT_EQ(s.servers.size(), 2u);
             EXPECT_EQ(s.error, std::nullopt);
             EXPECT_EQ(s.answer, 1u);
             // The poll that takes an answer empties the slot but starts no new fetch, as the wait
             // counts from this very answer.
             EXPECT_FALSE(s.fetch.has_value());
         }},
        {"an ended channel is a failure, not a new fetch",
         [](OnlinePageState& s, auto&) { s.fetch = channel<FetchResult>().receiver; },
         50.0,
         {false, 30.05},
         [](const OnlinePageState& s) {
             EXPECT_EQ(s.error, std::string(k_list_stopped));
             EXPECT_EQ(s.answered_at, 50.0);
         }},
    };
    for (const PollCase& c : cases) {
        SCOPED_TRACE(c.what);
        OnlinePageState state;
        std::optional<Sender<FetchResult>> sender;
        c.before(state, sender);
        int starts = 0;
        // Fills the slot with a channel whose sender outlives the call, so the started fetch still
        // counts as running when the state is checked.
        const LobbyPoll got = poll_lobby_step(state, c.now, [&](auto& slot) {
            ++starts;
            auto [tx, rx] = channel<FetchResult>();
            slot = std::move(rx);
            sender = std::move(tx);
        });
        EXPECT_EQ(got.started, c.expected.started);
        EXPECT_EQ(starts, c.expected.started ? 1 : 0);
        // Fatal for the test on a mismatch, so the comparison below never reads an empty optional.
        ASSERT_EQ(got.repaint_after.has_value(), c.expected.repaint_after.has_value());
        if (got.repaint_after) {
            // The wait comes from subtracting times and adding a fraction, which need not be exact
            // in floating point.
            EXPECT_NEAR(*got.repaint_after, *c.expected.repaint_after, 1e-9);
        }
        if (c.check) c.check(state);
    }
}

TEST(LobbyPoll, RefreshClearsTheFailureAndStartsNothingWhileFetching) {
    OnlinePageState state;
    state.error = "h: refused";
    // The sender is gone at once, so this channel has already ended. Refresh still starts nothing:
    // an occupied slot is what counts as a running fetch, and taking its outcome is left to the
    // poll.
    state.fetch = channel<FetchResult>().receiver;
    int starts = 0;
    const StartFetch start = [&](auto& slot) {
        ++starts;
        slot = channel<FetchResult>().receiver;
    };
    refresh_lobby_list(state, start);
    EXPECT_EQ(state.error, std::nullopt);
    EXPECT_EQ(starts, 0);
    // With the slot empty the same call starts exactly one fetch.
    state.fetch.reset();
    refresh_lobby_list(state, start);
    EXPECT_EQ(starts, 1);
}

// A car chosen for one server may not be offered by the next, so the choice is dropped, and the
// panel leaves the by-address form. The typed password stays.
TEST(ChooseServer, ShowsTheServerWithItsOwnCar) {
    OnlinePageState state;
    state.by_address = true;
    state.chosen = "a:1";
    state.chosen_car = "ks_bmw";
    state.password = "kept";
    choose_server(state, "b:2");
    EXPECT_EQ(state.chosen, "b:2");
    EXPECT_FALSE(state.by_address);
    EXPECT_EQ(state.chosen_car, std::nullopt);
    EXPECT_EQ(state.password, "kept");
}

// ---- the list shown ----

TEST(ServerList, SortsByDriversThenNameInByteOrderAndCountsWhatPasses) {
    OnlinePageState state;
    take_server_list(state, ac::list_servers({listing("alpha", 4), listing("empty", 0), listing("Zeta", 4),
                                              listing("big", 9)}));
    const ServerListInputs in{};
    const ServerMemo& all = server_list(state, in);
    // Copied out before the next call, because server_list answers with a reference to the memo it
    // keeps up to date.
    std::vector<std::string> names;
    for (auto i : all.order)
        names.push_back(state.servers[i].name);
    // Both "Zeta" and "alpha" have 4 drivers, so the name decides: 'Z' is byte 0x5A and 'a' is
    // 0x61, which puts the capital first.
    EXPECT_EQ(names, (std::vector<std::string>{"big", "Zeta", "alpha", "empty"}));
    // 9 + 4 + 4 + 0.
    EXPECT_EQ(all.drivers, 17u);

    state.drivers_on_it = true;
    const ServerMemo& busy = server_list(state, in);
    EXPECT_EQ(busy.order.size(), 3u);
    // The chip removes only the server with 0 drivers, so the sum stays 17 while the row count
    // falls to 3.
    EXPECT_EQ(busy.drivers, 17u);
}

TEST(ServerList, SumsDriversWithoutWrapping) {
    OnlinePageState state;
    const std::uint32_t most = std::numeric_limits<std::uint32_t>::max();
    take_server_list(state, ac::list_servers({listing("a", most), listing("b", most)}));
    // Two servers at 4294967295 drivers make 8589934590; a 32-bit sum would wrap to 4294967294.
    EXPECT_EQ(server_list(state, {}).drivers, 2ull * most);
}

TEST(ServerList, RemakesOnlyWhenAnInputChanges) {
    const std::vector<ac::CarEntry> cars = {listed_car("ks_bmw")};
    const std::vector<ac::TrackEntry> tracks = {listed_track("monza")};
    std::vector<std::string> stars;
    OnlinePageState state;
    take_server_list(
        state, ac::list_servers({listing("a", 1, "monza", {"KS_BMW"}), listing("b", 2, "spa", {"ks_bmw"}),
                                 listing("c", 3, "monza", {"other"})}));
    // Holds views of the vectors, not copies. The 7 is the catalogue's generation, which tells the
    // memo whether its counts still fit.
    ServerListInputs in{cars, tracks, 7, stars};

    // Counts are indexed by a server's place in the list, not by its shown place. "a" lacks
    // nothing since KS_BMW matches ks_bmw whatever the case, "b" lacks spa and "c" lacks its car.
    EXPECT_EQ(server_list(state, in).missing, (std::vector<std::uint32_t>{0, 1, 1}));
    for (int frame = 0; frame < 5; ++frame)
        server_list(state, in);
    EXPECT_EQ(state.memo.missing_builds, 1u);
    EXPECT_EQ(state.memo.order_builds, 1u);

    state.everything_installed = true;
    EXPECT_EQ(server_list(state, in).order, (std::vector<std::uint32_t>{0}));
    state.search = "B";  // "b" by name, "a" by its car
    // The search alone would pass "a" and "b"; the chip, still on, drops "b" because its circuit
    // is missing.
    EXPECT_EQ(server_list(state, in).order, (std::vector<std::uint32_t>{0}));
    state.everything_installed = false;
    // "b" has 2 drivers and "a" has 1, so position 1 comes first.
    EXPECT_EQ(server_list(state, in).order, (std::vector<std::uint32_t>{1, 0}));
    // One build for the first frame and one for each of the three changes of chip or search since.
    EXPECT_EQ(state.memo.order_builds, 4u);

    state.search.clear();
    state.starred = true;
    EXPECT_TRUE(server_list(state, in).order.empty());
    stars.push_back(ac::server_key(state.servers[2]));
    // The span must be taken again: push_back changed the vector's size and may have moved its
    // storage.
    in.starred_servers = stars;
    EXPECT_EQ(server_list(state, in).order, (std::vector<std::uint32_t>{2}));
    // Chips, search and stars only choose and order rows, so none of them makes the missing counts
    // again.
    EXPECT_EQ(state.memo.missing_builds, 1u);

    in.catalogue = 8;
    server_list(state, in);
    ++state.answer;
    server_list(state, in);
    // The new generation causes the second count although cars and circuits are the same, and the
    // new answer causes the third.
    EXPECT_EQ(state.memo.missing_builds, 3u);
}

TEST(ServerList, AListMadeReadyOnTheWorkerNamesEveryCharacterThePageWillShow) {
    // Names, circuits, cars and countries: the fonts are baked for all of them when the list comes, not
    // again when the page or a server's details first show one.
    ac::Listing one = listing("Ωmega", 1, "ks_brno_ř", {"bmw_ß", "bmw_ß"});
    one.country = ac::SharedList<SharedText>({SharedText("Česko"), SharedText("Ελλάδα")});
    // The inputs are empty, without a catalogue, and the characters are still gathered, as they
    // depend on the list alone.
    const FetchedList ready = prepare_list(ac::list_servers({one, listing("plain", 2)}), {});
    for (const char* wanted : {"Ω", "ř", "ß", "Č", "Ε", "λ", "ά", "δ"})
        EXPECT_NE(ready.characters.find(wanted), std::string::npos) << wanted;
    // The first and last places found are the same only if the character occurs once, though two
    // cars carry it.
    EXPECT_EQ(ready.characters.find("ß"), ready.characters.rfind("ß"));  // each once
}

TEST(ServerList, AListMadeReadyOnTheWorkerShowsAsTheFrameWouldMakeIt) {
    auto catalogue = std::make_shared<ac::Catalogue>();
    catalogue->cars = {listed_car("ks_bmw")};
    catalogue->tracks = {listed_track("monza")};
    // Makes the list anew for each state, so both get equal answers without sharing one.
    auto fresh_list = [] {
        return ac::list_servers({listing("a", 1, "monza", {"KS_BMW"}), listing("b", 2, "spa", {"ks_bmw"}),
                                 listing("c", 3, "monza", {"other"}), listing("d", 0, "monza", {})});
    };
    struct Case {
        std::string what;
        std::function<void(OnlinePageState&)> change_after_start;  // while the fetch ran
        bool no_catalogue = false;
        // Zero means the worker's result was used as it came; anything above means the frame had
        // to work it out again.
        std::uint64_t missing_builds;  // in the frame
        std::uint64_t order_builds;
    };
    // A changed chip or search spoils only the order, since the counts depend on the list and
    // catalogue. Without a catalogue at the start neither could be made, so the frame builds both.
    const Case cases[] = {
        {"inputs unchanged", [](OnlinePageState&) {}, false, 0, 0},
        {"a chip pressed meanwhile", [](OnlinePageState& s) { s.drivers_on_it = true; }, false, 0, 1},
        {"a search typed meanwhile", [](OnlinePageState& s) { s.search = "B"; }, false, 0, 1},
        {"no catalogue when it began", [](OnlinePageState&) {}, true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The key that listing("c", 3) gets: 3 + 1 for the address, 8000 + 1 for the port.
        const std::vector<std::string> stars = {"10.0.0.4:8001"};
        ServerListInputs in{catalogue->cars, catalogue->tracks, catalogue->generation, stars};
        OnlinePageState in_frame;
        OnlinePageState fetched;
        // With this chip on, the order depends on the missing counts, so a wrong count from the
        // worker would show in the order too.
        in_frame.everything_installed = fetched.everything_installed = true;
        // The inputs are captured before the case changes the state, as when a fetch begins and
        // the user goes on clicking.
        const FetchedList ready =
            prepare_list(fresh_list(), fetch_inputs(fetched, c.no_catalogue ? nullptr : catalogue, stars));
        c.change_after_start(fetched);
        c.change_after_start(in_frame);
        take_fetched_list(fetched, ready);
        take_server_list(in_frame, fresh_list());

        const ServerMemo& want = server_list(in_frame, in);
        const ServerMemo& got = server_list(fetched, in);
        EXPECT_EQ(got.missing, want.missing);
        EXPECT_EQ(got.known_ids, want.known_ids);
        EXPECT_EQ(got.order, want.order);
        EXPECT_EQ(got.drivers, want.drivers);
        EXPECT_EQ(got.missing_builds, c.missing_builds);
        EXPECT_EQ(got.order_builds, c.order_builds);
        // The next answer is counted in the frame again.
        take_server_list(fetched, fresh_list());
        server_list(fetched, in);
        // What the worker made belongs to one answer only: the next list, taken without any, costs
        // exactly one more count.
        EXPECT_EQ(fetched.memo.missing_builds, c.missing_builds + 1);
    }
}

TEST(ServerList, CountsMissingAsTheCatalogueDoes) {
    const std::vector<ac::CarEntry> cars = {listed_car("ks_bmw"), listed_car("Abarth")};
    const std::vector<ac::TrackEntry> tracks = {listed_track("ks-hyphen", "gp"), listed_track("spa")};
    const InstalledIds ids = installed_ids(cars, tracks);
    struct Case {
        std::string track;
        std::vector<std::string> cars;
        std::uint32_t missing;
    };
    // Only the circuit id decides, so "spa-gp" is found through "spa" though no such layout is
    // installed. An installed id may itself hold a hyphen, yet "ks" alone does not match
    // "ks-hyphen". An empty track counts as one missing, and a car named twice counts twice.
    const Case cases[] = {
        {"spa", {}, 0},         {"SPA", {"abarth", "KS_BMW"}, 0},
        {"spa-gp", {}, 0},      {"ks-hyphen-gp", {}, 0},
        {"ks", {"ks_bmw"}, 1},  {"", {}, 1},
        {"spa", {"x", "x"}, 2}, {"monza", {"y"}, 2},
    };
    for (const Case& c : cases) {
        ac::Listing l = listing("s", 1, c.track, c.cars);
        EXPECT_EQ(missing_count(l, ids), c.missing) << c.track;
        // Checks the hash-set count against the catalogue's own matching, so the two cannot drift
        // apart.
        EXPECT_EQ(missing_count(l, ids), ac::match_name(l.track, l.cars, tracks, cars).size()) << c.track;
    }

    // One counter over all the cases, each id one copy shared by every listing that names it, as the
    // lobby's reader hands them out: every listing is counted as if alone.
    std::map<std::string, SharedText> copies;
    // Makes a text on the first request and hands out that same one afterwards. The map is
    // declared before the counter and keeps each text alive: the counter remembers ids by address,
    // and a freed text's address could be reused by another id.
    auto copy = [&](const std::string& id) { return copies.try_emplace(id, id).first->second; };
    MissingCounter counter(ids);
    // In the second pass each id has been seen, so the answers come from what the counter
    // remembers and must equal those of the first.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases) {
            ac::Listing l = listing("s", 1);
            l.track = copy(c.track);
            std::vector<SharedText> cars;
            for (const std::string& car : c.cars)
                cars.push_back(copy(car));
            l.cars = ac::CarList(std::move(cars));
            EXPECT_EQ(counter(l), c.missing) << c.track;
        }
    }
}

// ---- rows ----

TEST(RowModel, ShowsWhatTheServerIsAndHowFull) {
    const std::vector<ac::TrackEntry> tracks = {listed_track("spa", "", "Spa")};
    const std::vector<std::string> known = {"spa"};
    struct Case {
        std::string what;
        std::function<void(ac::Listing&)> edit;
        // Handed straight to row_model, which shows the number as given and does not count for
        // itself.
        std::uint32_t missing;
        std::function<void(const RowModel&)> check;
    };
    const Case cases[] = {
        {"no places", [](ac::Listing& l) { l.maxclients = 0; }, 0,
         [](const RowModel& r) {
             EXPECT_EQ(r.count_text, "4 / 0");
             // No places must give an empty bar, not a division by zero.
             EXPECT_EQ(r.fill, 0.0f);
         }},
        {"full", [](ac::Listing& l) { l.maxclients = 4; }, 0,
         [](const RowModel& r) {
             EXPECT_EQ(r.fill, 1.0f);
             // The bar's fill is 4 / 4 here. With more drivers than places, 4 / 2 would be 2 and
             // is held at 1.
             EXPECT_TRUE(r.fill_good);
         }},
        {"more drivers than places", [](ac::Listing& l) { l.maxclients = 2; }, 0,
         [](const RowModel& r) { EXPECT_EQ(r.fill, 1.0f); }},
        {"empty", [](ac::Listing& l) { l.clients = 0; }, 0,
         [](const RowModel& r) {
             EXPECT_EQ(r.fill, 0.0f);
             EXPECT_FALSE(r.fill_good);
         }},
        {"one country", [](ac::Listing& l) { l.country = {"Italy"}; }, 0,
         [](const RowModel& r) { EXPECT_EQ(r.badge, ""); }},
        {"two countries",
         [](ac::Listing& l) {
             l.country = {"Italy", "IT"};
         },
         0, [](const RowModel& r) { EXPECT_EQ(r.badge, "IT"); }},
        {"one car", [](ac::Listing& l) { l.cars = {"a"}; }, 0,
         [](const RowModel& r) { EXPECT_EQ(r.second_line, "Spa  \u00b7  Race  \u00b7  1 car"); }},
        {"no car, odd session",
         [](ac::Listing& l) {
             l.session = 9;
             l.track = "nordschleife-tourist";
         },
         1,
         [](const RowModel& r) {
             // Session 9 has no name of its own and falls back to "Session", where 3 reads "Race".
             // The circuit is not installed, so its text is made from the two halves of its id.
             EXPECT_EQ(r.second_line, "Nordschleife \u00b7 tourist  \u00b7  Session  \u00b7  0 cars");
             EXPECT_EQ(r.pill, "1 missing");
         }},
        {"lock, star and choice",
         [](ac::Listing& l) {
             l.pass = true;
             l.ip = "1.2.3.4";
             l.cport = 8081;
         },
         0,
         [](const RowModel& r) {
             EXPECT_TRUE(r.lock && r.starred && r.chosen);
             EXPECT_EQ(r.key, "1.2.3.4:8081");
             EXPECT_EQ(r.pill, "");
         }},
        {"control characters",
         [](ac::Listing& l) {
             // Each control character becomes one space, so "\r\n" gives two. The bytes C2 85 are
             // one character, U+0085, and give one. The literal is split before "e" because a hex
             // escape would otherwise take that letter as another digit.
             l.name = std::string("a\r\nb\tc\x7f") +
                      "d\xc2\x85"
                      "e";
         },
         0, [](const RowModel& r) { EXPECT_EQ(r.name, "a  b c d e"); }},
        {"character references",
         [](ac::Listing& l) { l.name = "Joe&#39;s &amp; Ann&apos;s &quot;GT&quot; &lt;3"; }, 0,
         [](const RowModel& r) { EXPECT_EQ(r.name, "Joe's & Ann's \"GT\" <3"); }},
    };
    const std::vector<std::string> starred = {"1.2.3.4:8081"};
    const std::optional<std::string> chosen = "1.2.3.4:8081";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ac::Listing l = listing("server", 4, "spa");
        l.session = 3;
        // Runs after the defaults are set, so a case's own session, track or key wins.
        c.edit(l);
        c.check(row_model(l, c.missing, tracks, known, chosen, starred));
    }
    // From the card's left edge to the limit are 300 px, of which 74 are kept free, leaving 226.
    // With the limit at 180 only 6 would be left, so the 60 px minimum applies.
    EXPECT_EQ(row_wrap_width(100, 400), 226.0f);
    EXPECT_EQ(row_wrap_width(100, 180), 60.0f);
}

// ---- the panel ----

TEST(PanelModel, ChoosesTheCarAndSaysWhetherItCanJoin) {
    const std::vector<ac::CarEntry> cars = {listed_car("ks_bmw", "BMW"), listed_car("abarth", "Abarth"),
                                            listed_car("lotus", "Lotus")};
    const std::vector<ac::TrackEntry> tracks = {listed_track("ks_x", "gp", "X GP"),
                                                listed_track("ks_x", "short", "X Short"),
                                                listed_track("spa", "", "Spa")};
    // One id for each track entry, so a circuit with two layouts appears twice.
    const std::vector<std::string> known = {"ks_x", "ks_x", "spa"};
    struct Case {
        std::string what;
        std::function<void(ac::Listing&, PanelInputs&)> edit;
        std::function<void(const PanelModel&)> check;
    };
    const Case cases[] = {
        {"the DRIVE car is preselected", [](ac::Listing&, PanelInputs& in) { in.drive_car = "abarth"; },
         [](const PanelModel& m) {
             EXPECT_EQ(m.car, "abarth");
             EXPECT_TRUE(m.joinable);
             EXPECT_EQ(m.button, "Join");
         }},
        {"else the first installed", [](ac::Listing&, PanelInputs& in) { in.drive_car = "lotus"; },
         [](const PanelModel& m) { EXPECT_EQ(m.car, "ks_bmw"); }},
        {"a car in another case is found",
         [](ac::Listing& l, PanelInputs&) {
             l.cars = {"KS_BMW", "gone"};
         },
         [](const PanelModel& m) {
             // Positions point into the installed list, where ks_bmw is 0. The missing car keeps
             // the lobby's spelling, while the car to join with takes the installed one.
             EXPECT_EQ(m.installed_cars, (std::vector<std::size_t>{0}));
             EXPECT_EQ(m.missing_cars, (std::vector<std::string>{"gone"}));
             EXPECT_EQ(m.car, "ks_bmw");
         }},
        {"a stale chosen car is dropped",
         [](ac::Listing&, PanelInputs& in) {
             // The lotus is installed but this server does not offer it, so the choice falls
             // through to the DRIVE page's car.
             in.chosen_car = "lotus";
             in.drive_car = "abarth";
         },
         [](const PanelModel& m) { EXPECT_EQ(m.car, "abarth"); }},
        {"a chosen car stays", [](ac::Listing&, PanelInputs& in) { in.chosen_car = "abarth"; },
         [](const PanelModel& m) { EXPECT_EQ(m.car, "abarth"); }},
        {"no car installed", [](ac::Listing& l, PanelInputs&) { l.cars = {"x"}; },
         [](const PanelModel& m) {
             EXPECT_EQ(m.car, std::nullopt);
             EXPECT_FALSE(m.joinable);
         }},
        {"circuit in another case", [](ac::Listing& l, PanelInputs&) { l.track = "KS_X-gp"; },
         [](const PanelModel& m) {
             EXPECT_FALSE(m.joinable);
             // Joining needs the circuit's id in its exact case, unlike the missing count, where
             // "SPA" finds "spa". The readable name drops a lower-case "ks_" only, so "KS_X" reads
             // "KS X".
             EXPECT_EQ(m.circuit_missing, "Circuit not installed: KS X (KS_X)");
             EXPECT_EQ(m.track, std::nullopt);
         }},
        {"a layout climbing out of the circuit", [](ac::Listing& l, PanelInputs&) { l.track = "ks_x-../x"; },
         [](const PanelModel& m) {
             // The layout must be one of those installed. "../x" is none, so such a path never
             // becomes joinable and is only shown as text.
             EXPECT_FALSE(m.joinable);
             EXPECT_EQ(m.circuit_missing, "Circuit not installed: X \u00b7 ../x (ks_x-../x)");
         }},
        {"the game runs", [](ac::Listing&, PanelInputs& in) { in.game_running = true; },
         [](const PanelModel& m) {
             EXPECT_EQ(m.button, "In the game");
             EXPECT_TRUE(m.busy);
             EXPECT_FALSE(m.joinable);
         }},
        {"a start is pending", [](ac::Listing&, PanelInputs& in) { in.start_pending = true; },
         [](const PanelModel& m) {
             EXPECT_EQ(m.button, "Joining\u2026");
             // Both a running game and a pending start make the panel busy; the button's text
             // tells them apart.
             EXPECT_TRUE(m.busy);
         }},
        {"no game folder", [](ac::Listing&, PanelInputs& in) { in.have_game_folder = false; },
         [](const PanelModel& m) { EXPECT_FALSE(m.joinable); }},
        {"a password and no country",
         [](ac::Listing& l, PanelInputs&) {
             l.pass = true;
             l.country.clear();
         },
         [](const PanelModel& m) {
             EXPECT_TRUE(m.password_field);
             EXPECT_EQ(m.drivers_line, "4 of 24 drivers  \u00b7  ");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ac::Listing l = listing("Server", 4, "ks_x-short", {"ks_bmw", "abarth"});
        l.country = {"Italy", "IT"};
        // The three ports differ so that the request compared at the end shows which are used:
        // tport and cport, not this one.
        l.port = 1;
        l.tport = 9601;
        l.cport = 8081;
        // The two empty values are the DRIVE page's car and the chosen car; a case sets them when
        // it needs them.
        PanelInputs in{cars, tracks, known, {}, {}};
        c.edit(l, in);
        c.check(panel_model(l, in));
    }

    ac::Listing l = listing("Server", 4, "ks_x-short", {"ks_bmw"});
    l.session = 1;
    l.port = 1;
    l.tport = 9601;
    l.cport = 8081;
    const PanelModel m = panel_model(l, {cars, tracks, known, {}, {}});
    EXPECT_EQ(m.title, "Server");
    EXPECT_EQ(m.circuit_line, "X Short  \u00b7  Practice");
    // Position 1 is the "short" layout: the circuit id alone would also fit position 0.
    EXPECT_EQ(m.track, 1u);
    EXPECT_FALSE(m.password_field);
    // The track "ks_x-short" arrives split into circuit and layout, and the address follows from
    // the 4 drivers: 4 + 1 in the last place.
    EXPECT_EQ(m.request, (JoinRequest{"10.0.0.5", "ks_x", "short", "Server", "", 9601, 8081}));

    // The title (and the joining notice made from it) reads the name's references, the session keeps the
    // name as the server sent it; a circuit that is not installed reads from its ids.
    ac::Listing sent = listing("Tom&#39;s &amp; &quot;Co&quot;", 4, "ks_highlands-layout_long", {"ks_bmw"});
    sent.session = 1;
    const PanelModel n = panel_model(sent, {cars, tracks, known, {}, {}});
    EXPECT_EQ(n.title, "Tom's & \"Co\"");
    // Made from "ks_highlands-layout_long": the prefix goes, the circuit gets a capital and
    // underscores become spaces.
    EXPECT_EQ(n.circuit_line, "Highlands \u00b7 layout long  \u00b7  Practice");
    EXPECT_EQ(n.request.name, sent.name);
}

}  // namespace
}  // namespace vd::app
