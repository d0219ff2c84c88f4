/*
 * Checks joining without a game, by handing the join code effects that record what they are asked
 * to do. Tables cover the functions that only compute: address parsing, the section's view and the
 * choice of livery. The JoinTyped fixture starts from a state in which a join succeeds, and its
 * tests change one thing or another and look at the recorder and the App afterwards. The remaining
 * tests call start_join directly, for its own refusal and for the livery it borrows.
 */
#include "app/online_page/join.h"

#include <map>

#include <gtest/gtest.h>

#include "app/app.h"
#include "support/content_entries.h"

namespace vd::app {
namespace {

TEST(JoinAddress, ReadsAddressAndPort) {
    struct Case {
        std::string typed;
        std::variant<JoinRequest, std::string> expected;
    };
    auto request = [](std::string ip, std::uint16_t port, std::uint16_t http) {
        JoinRequest r;
        r.ip = std::move(ip);
        r.port = port;
        r.http_port = http;
        return r;
    };
    // The last colon splits address from port, so "fe80::1:9600" gives "fe80::1". Spaces or a plus
    // before the digits are accepted, yet a failing port is quoted with its space, as in " x is
    // not a port". 65535 has no port above it and serves as its own HTTP port.
    // 18446744073709551617 is 2^64 + 1, which would pass as port 1 if the number wrapped round.
    const Case cases[] = {
        {"  10.0.0.2:9600 ", request("10.0.0.2", 9600, 9601)},
        {"[::1]:9600", request("::1", 9600, 9601)},
        {"fe80::1:9600", request("fe80::1", 9600, 9601)},
        {"host:+9600", request("host", 9600, 9601)},
        {"host: 9600", request("host", 9600, 9601)},
        {"host:65535", request("host", 65535, 65535)},
        {"host:1", request("host", 1, 2)},
        {"", std::string("nothing typed yet")},
        {" \t ", std::string("nothing typed yet")},
        {" 10.0.0.2 ", std::string("10.0.0.2 has no port \u2014 write it as address:port")},
        {":9600", std::string("there is a port but no address")},
        {"[]:9600", std::string("there is a port but no address")},
        {"host: x", std::string(" x is not a port")},
        {"host:", std::string(" is not a port")},
        {"host:+", std::string("+ is not a port")},
        {"host:-1", std::string("-1 is not a port")},
        {"host:65536", std::string("65536 is not a port")},
        {"host:18446744073709551617", std::string("18446744073709551617 is not a port")},
        {"host:0", std::string("port 0 is not a port")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_server_address(c.typed), c.expected) << "\"" << c.typed << "\"";
    }
}

// The members are in the order warning, preview, and no input here sets both.
TEST(JoinSection, WarnsOrPreviewsAsTheAddressIsTyped) {
    EXPECT_EQ(join_section_view(""), JoinSectionView{});
    EXPECT_EQ(join_section_view("  "), JoinSectionView{});
    EXPECT_EQ(join_section_view("10.0.0.2"),
              (JoinSectionView{"10.0.0.2 has no port \u2014 write it as address:port", std::nullopt}));
    EXPECT_EQ(join_section_view("10.0.0.2:9600"),
              (JoinSectionView{std::nullopt, "10.0.0.2:9600 \u2014 asking it about itself on 9601"}));
}

// Records what a join did instead of doing it.
struct Recorder {
    int saves = 0;
    std::optional<std::string> saved_last_server;
    // Reset by a test that wants a machine without a Steam account.
    std::optional<std::string> steam = "76561198000000001";
    // A default std::expected<void, ...> holds success, so joins work until a test stores an error
    // here.
    std::expected<void, session::LaunchError> write_result;
    // Copies taken during the call. They are the one place where the lent server, password and
    // livery can be seen, since start_join takes them out of the session before it returns.
    std::vector<session::Session> written;
    int companions = 0;
    // A car not entered here gets an empty list, which join_livery reads as folders that could not
    // be listed.
    std::map<std::string, std::vector<std::string>> liveries;

    // The functions point back at this recorder, so it has to stay alive while they are used.
    JoinEffects effects() {
        JoinEffects e;
        e.save_settings = [this](const kept::Settings& k) {
            ++saves;
            saved_last_server = k.last_server;
        };
        e.steam_id = [this] { return steam; };
        e.write_and_start = [this](const std::string&, const session::Session& s) {
            written.push_back(s);
            return write_result;
        };
        e.start_companions = [this](App&) { ++companions; };
        e.liveries = [this](const std::string&, const std::string& car) { return liveries[car]; };
        return e;
    }
};

struct JoinTyped : ::testing::Test {
    App app;
    Recorder rec;
    const std::vector<ac::CarEntry> cars = {ac::test_car("ks_bmw"), ac::test_car("abarth")};
    const std::optional<std::string> game = std::string("/games/ac");

    // Gives every field a value that shows a change: spaces round the address to tell the trimmed
    // copy from the field, an old server, and an earlier message that a good start must clear. It
    // is also called again between the cases of the refusal test.
    void SetUp() override {
        app.online.join.address = " 10.0.0.2:9600 ";
        app.online.join.password = "secret";
        // The second car, so that taking the first by mistake would show.
        app.chosen_car = 1;
        app.kept.last_server = "old:1";
        app.launch_message = "an earlier problem";
        app.process_watch.latest.reset();
        app.start_pending_since.reset();
    }
    void join() { join_typed_address(app, 42.0, game, cars, rec.effects()); }
};

TEST_F(JoinTyped, StartsTheGameAndForgetsTheServerAndPassword) {
    join();
    ASSERT_EQ(rec.written.size(), 1u);
    // The session as the writer saw it; the checks on app.session further down see it after the
    // loan is returned.
    const session::Session& s = rec.written[0];
    ASSERT_TRUE(s.remote);
    EXPECT_EQ(s.remote->ip, "10.0.0.2");
    EXPECT_EQ(s.remote->port, 9600);
    EXPECT_EQ(s.remote->http_port, 9601);
    EXPECT_EQ(s.remote->guid, "76561198000000001");
    EXPECT_EQ(s.password, "secret");
    EXPECT_EQ(s.car, "abarth");

    EXPECT_EQ(app.session.remote, std::nullopt);
    EXPECT_EQ(app.session.password, "");
    EXPECT_EQ(app.session.car, "abarth");
    EXPECT_EQ(app.launch_message, std::nullopt);
    EXPECT_EQ(rec.companions, 1);
    EXPECT_EQ(app.start_pending_since, 42.0);
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, "Joining 10.0.0.2:9600 \u2014 asking it about itself on 9601");
    EXPECT_EQ(app.notice->shown_at, 42.0);
    EXPECT_EQ(rec.saved_last_server, "10.0.0.2:9600");
    // What was typed stays in the fields, spaces included; only the remembered copy is trimmed.
    EXPECT_EQ(app.online.join.address, " 10.0.0.2:9600 ");
    EXPECT_EQ(app.online.join.password, "secret");
}

TEST_F(JoinTyped, AFailingWriterStillSavesTheAddress) {
    rec.write_result = std::unexpected(session::NoDocuments{});
    join();
    EXPECT_EQ(rec.saved_last_server, "10.0.0.2:9600");
    EXPECT_EQ(app.launch_message, session::launch_error_text(session::NoDocuments{}));
    EXPECT_EQ(rec.companions, 0);
    EXPECT_EQ(app.notice, std::nullopt);
    EXPECT_EQ(app.session.remote, std::nullopt);
    EXPECT_EQ(app.session.password, "");
    // Left empty on failure, or the next try would be refused as still starting.
    EXPECT_EQ(app.start_pending_since, std::nullopt);
}

// With no car chosen on the DRIVE page the session's car is used, and a missing account leaves the
// guid empty.
TEST_F(JoinTyped, UsesTheSessionsCarAndGoesOnWithoutSteam) {
    app.chosen_car.reset();
    app.session.car = "lotus";
    rec.steam.reset();
    join();
    ASSERT_EQ(rec.written.size(), 1u);
    EXPECT_EQ(rec.written[0].car, "lotus");
    EXPECT_EQ(rec.written[0].remote->guid, "");
}

TEST_F(JoinTyped, RefusesBeforeRememberingAnything) {
    struct Case {
        std::string what;
        std::function<void(JoinTyped&)> edit;
        std::string message;
        // Only the first case overrides this, with no folder at all.
        std::optional<std::string> folder = std::string("/games/ac");
    };
    const Case cases[] = {
        {"no game folder", [](JoinTyped&) {}, std::string(k_no_game_to_join), std::nullopt},
        {"no port", [](JoinTyped& t) { t.app.online.join.address = "10.0.0.2"; },
         "10.0.0.2 has no port \u2014 write it as address:port"},
        {"no car",
         [](JoinTyped& t) {
             // Both edits are needed: an index inside the list or a car left in the session would
             // each supply one.
             t.app.chosen_car = 7;
             t.app.session.car.clear();
         },
         std::string(k_no_car_to_join)},
        {"the game runs",
         [](JoinTyped& t) {
             t.app.process_watch.latest = instance::RunningPrograms{true, true, {}};
         },
         std::string(k_game_already_running)},
        {"a start is pending", [](JoinTyped& t) { t.app.start_pending_since = 40.0; },
         std::string(k_game_still_starting)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the edit of the case before. SetUp leaves the session's car alone, so that is put
        // back separately.
        SetUp();
        app.session.car = "lotus";
        rec = Recorder{};
        c.edit(*this);
        join_typed_address(app, 42.0, c.folder, cars, rec.effects());
        EXPECT_EQ(app.launch_message, c.message);
        // The address is remembered only after every check has passed, so the old one must still
        // be there.
        EXPECT_EQ(app.kept.last_server, "old:1");
        EXPECT_EQ(rec.saves, 0);
        EXPECT_TRUE(rec.written.empty());
        EXPECT_EQ(rec.companions, 0);
    }
}

// start_join is also callable without a typed address, so it has to refuse by itself, before it
// changes the car or saves.
TEST(StartJoin, RefusesWhileTheGameRunsOrStarts) {
    App app;
    Recorder rec;
    app.session.car = "before";
    app.start_pending_since = 1.0;
    start_join(app, 2.0, "/games/ac", JoinRequest{}, "abarth", "pw", "x", rec.effects());
    EXPECT_EQ(app.launch_message, std::string(k_game_still_starting));
    EXPECT_EQ(app.session.car, "before");
    EXPECT_EQ(rec.saves, 0);
    EXPECT_TRUE(rec.written.empty());
}

TEST(JoinLivery, WearsTheJoinedCarsLastLiveryElseItsFirst) {
    const auto session = [](std::string car, std::string skin) {
        session::Session s;
        s.car = std::move(car);
        s.skin = std::move(skin);
        return s;
    };
    const auto plan = [](std::string car, std::string skin) {
        kept::SessionPlan l;
        l.car = std::move(car);
        l.skin = std::move(skin);
        return l;
    };
    const std::vector<std::string> bmw = {"00_red", "01_blue", "02_white"};
    const std::vector<std::string> none;
    struct Case {
        session::Session session;
        kept::SessionPlan plan;
        const std::vector<std::string>* liveries;
        std::string expected;
    };
    // The joined car is ks_bmw throughout. In the second case the session is in another car, so
    // the plan's 02_white is worn. In the fourth both remembered liveries have left the list, so
    // its first is taken. In the last neither car matches and there is no list to fall back on,
    // which leaves the livery empty.
    const Case cases[] = {
        {session("ks_bmw", "01_blue"), plan("", ""), &bmw, "01_blue"},
        {session("abarth", "abarth_red"), plan("ks_bmw", "02_white"), &bmw, "02_white"},
        {session("abarth", "abarth_red"), plan("abarth", "x"), &bmw, "00_red"},  // DRIVE's livery never
        {session("ks_bmw", "gone"), plan("ks_bmw", "also_gone"), &bmw, "00_red"},
        {session("ks_bmw", "01_blue"), plan("", ""), &none, "01_blue"},  // the list could not be read
        {session("abarth", "abarth_red"), plan("", ""), &none, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(join_livery("ks_bmw", c.session, c.plan, *c.liveries), c.expected)
            << c.session.car << "/" << c.session.skin << " " << c.plan.car << "/" << c.plan.skin;
    }
}

TEST(StartJoin, WritesALiveryOfTheJoinedCarAndKeepsDrivesForDrive) {
    App app;
    Recorder rec;
    rec.liveries["ks_bmw"] = {"00_red", "01_blue"};
    app.session.car = "abarth";
    // Belongs to the other car and is not in the list above, so the join must write 00_red and
    // then put this one back.
    app.session.skin = "abarth_scorpion";
    start_join(app, 2.0, "/games/ac", JoinRequest{}, "ks_bmw", "", "x", rec.effects());
    ASSERT_EQ(rec.written.size(), 1u);
    EXPECT_EQ(rec.written[0].car, "ks_bmw");
    EXPECT_EQ(rec.written[0].skin, "00_red");
    EXPECT_EQ(app.session.skin, "abarth_scorpion");
}

}  // namespace
}  // namespace vd::app
