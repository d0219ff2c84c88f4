/*
 * Checks HOME's view, texts, layout and presses, and the after-drive card's texts and outcomes,
 * without drawing anything. Where the looked-up data matters, a test fills an `App`, turns it into
 * a `HomeView` with `make_home_view` and reads the kicker, headline, tile and button functions
 * from that view. Where only the wording matters, a `HomeView` is filled by hand. Presses go the
 * other way: an action is applied to an `App`, and the page and flags it leaves behind are
 * compared.
 */
#include "app/home/home_page.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "app/app.h"
#include "app/home/after_drive_card.h"
#include "platform/fake/temp_folder.h"
#include "support/content_entries.h"

namespace vd::app {
namespace {

// An `App` over a temporary data folder. `data` is declared before `app`, so it is built first and
// destroyed last, and the path the app holds stays valid for the app's whole life.
struct HomeWorld {
    platform::TempFolder data;
    App app;
    HomeWorld() { app.data_folder = data.path(); }
    // Stands in for a finished content scan. Until it is called the app has no catalogue;
    // `with_game` false gives a catalogue without a game folder, which is a different state.
    void arrive(bool with_game, std::vector<ac::CarEntry> cars = {}) {
        auto catalogue = std::make_shared<ac::Catalogue>();
        if (with_game) catalogue->game_folder = data.path() + "/game";
        catalogue->cars = std::move(cars);
        // Keeps the previews the same length as the cars, so one index serves both lists.
        catalogue->car_previews.resize(catalogue->cars.size());
        catalogue->tracks = {ac::test_track("spa", "gp", "Spa GP")};
        app.scan = std::shared_ptr<const ac::Catalogue>(std::move(catalogue));
    }
};

TEST(HomeView, FirstStartLastDriveNoGameAndNoCars) {
    // No `arrive` here: without a catalogue the game counts as still being looked for, not as
    // missing.
    HomeWorld looking;
    looking.app.session.driver_name = "Jo\u00eblle";
    HomeView view = make_home_view(looking.app);
    EXPECT_EQ(view.game, GameState::Looking);
    // The name has a letter outside ASCII, so the upper-casing must turn U+00EB into U+00CB as
    // well as the plain letters.
    EXPECT_EQ(home_kicker(view), "WELCOME, JO\u00cbLLE");
    EXPECT_EQ(home_headline(view), "Ready when you are");
    EXPECT_TRUE(view.your_cars.empty());
    EXPECT_EQ(garage_tile_lines(view).front().text, "Choose a car on DRIVE first.");

    HomeWorld driven;
    // Bravo stands second in the catalogue but is the starred, chosen and planned car, so a result
    // that merely took the first car would show Alpha and fail.
    driven.arrive(true, {ac::test_car("a", "Alpha"), ac::test_car("b", "Bravo at Night")});
    driven.app.plan.car = "b";
    driven.app.plan.track = "spa";
    driven.app.plan.track_config = "gp";
    driven.app.kept.starred_cars = {"b"};
    driven.app.chosen_car = 1;
    // The record matches the plan on car, track and layout. 83456 ms is 1 minute and 23.456
    // seconds, hence "1:23.456" below.
    driven.data.write(
        "records.json",
        R"([{"car_id":"b","track_name":"spa","track_config":"gp","time_ms":83456,"driver_name":"Jo","date":"2026-12-01","source":"x"}])");
    view = make_home_view(driven.app);
    EXPECT_EQ(view.last_drive, "Bravo at Night at Spa GP");
    EXPECT_EQ(home_kicker(view), "WELCOME BACK");
    EXPECT_EQ(view.best_lap, "1:23.456");
    // The car's own name contains " at ", so the line "Bravo at Night at Spa GP" is expected to
    // break at the first one: "Bravo" above, "at Night at Spa GP" beneath.
    EXPECT_EQ(home_headline(view), "Bravo");
    EXPECT_EQ(home_subline(view), "at Night at Spa GP");
    ASSERT_EQ(view.your_cars.size(), 2u);
    EXPECT_EQ(view.your_cars[0].car_index, 1u);  // starred first
    EXPECT_EQ(view.garage_car, "Bravo at Night");
    EXPECT_EQ(home_buttons(view).size(), 2u);

    driven.app.plan.track_config = "short";  // the layout is not installed
    view = make_home_view(driven.app);
    EXPECT_EQ(view.last_drive, "Bravo at Night");

    HomeWorld lost;
    // The scan has ended but found no game folder, which is what turns Looking into NotFound.
    lost.arrive(false);
    view = make_home_view(lost.app);
    EXPECT_EQ(view.game, GameState::NotFound);
    EXPECT_EQ(home_headline(view), "Assetto Corsa not found");
    EXPECT_EQ(home_buttons(view),
              (std::vector<HomeButton>{{"Show where it is", HomeActionKind::ShowWhereItIs, true, 220}}));
    EXPECT_EQ(garage_tile_lines(view).front().text, "Your setups, once the game is found");
}

TEST(HomeView, TheServersTileSumsDriversWide) {
    std::vector<ac::Listing> servers(3);
    servers[0].name = "quiet";
    servers[0].clients = 1;
    servers[1].name = "huge";
    servers[1].clients = std::numeric_limits<std::uint32_t>::max();
    servers[1].maxclients = 24;
    servers[2].name = "also huge";
    servers[2].clients = std::numeric_limits<std::uint32_t>::max();
    const OnlineSummary summary = online_summary(servers);
    // 1 + 4294967295 + 4294967295 is 8589934591; a 32-bit sum would wrap to 4294967295. The `2ull`
    // makes the expected value 64 bits wide too.
    EXPECT_EQ(summary.drivers, 2ull * std::numeric_limits<std::uint32_t>::max() + 1);
    ASSERT_EQ(summary.busiest.size(), 2u);
    EXPECT_EQ(summary.busiest[0].name, "huge");  // equal counts keep the list order
    EXPECT_EQ(summary.busiest[1].name, "also huge");
    // The second busiest found before and after the busiest; servers named by their place.
    for (const auto& [counts, busiest] : std::vector<std::pair<std::vector<std::uint32_t>, std::string>>{
             {{5, 9, 7}, "1 2"}, {{7, 5, 9}, "2 0"}, {{9, 9, 9}, "0 1"}, {{0}, "0"}}) {
        // With 5, 9, 7 the runner-up comes after the busiest; with 7, 5, 9 the 7 leads at first
        // and must move down to second when the 9 arrives. Three equal counts keep the first two,
        // and a lone server with nobody on it is still listed.
        std::vector<ac::Listing> listed(counts.size());
        for (std::size_t i = 0; i < counts.size(); ++i) {
            listed[i].name = std::to_string(i);
            listed[i].clients = counts[i];
        }
        std::string shown;
        for (const auto& busy : online_summary(listed).busiest)
            shown += (shown.empty() ? "" : " ") + busy.name;
        EXPECT_EQ(shown, busiest);
    }

    HomeView view;
    // One driver on one server tests both singular forms. `maxclients` was never set on this
    // server, so its row reads "1/0".
    view.online_summary = online_summary(ac::Listings{servers[0]});
    const auto lines = online_tile_lines(view);
    EXPECT_EQ(lines[0].text, "1 driver");
    EXPECT_EQ(lines[1].text, "on 1 public server");
    EXPECT_EQ(lines[2].text, "1/0  quiet");

    // Counts grouped by thousands, names with their character references read.
    servers[0].name = "Tom&#39;s &amp; Ann&#39;s";
    // The total is grouped as "36,680", while the server's own row keeps the plain "36680".
    servers[0].clients = 36680;
    view.online_summary = online_summary(ac::Listings{servers[0]});
    EXPECT_EQ(online_tile_lines(view)[0].text, "36,680 drivers");
    EXPECT_EQ(online_tile_lines(view)[2].text, "36680/0  Tom's & Ann's");
}

TEST(HomeView, GarageAndEngineerTiles) {
    HomeView view;
    view.garage_car = "Alpha";
    // An unknown count and a count of zero are different cases: the first gets a general line, the
    // second says that nothing is saved.
    const std::pair<std::optional<std::size_t>, std::string_view> setups[] = {
        {std::nullopt, "Its setups, value by value"},
        {0, "No setups saved yet"},
        {1, "1 setup"},
        {12, "12 setups"}};
    for (const auto& [count, text] : setups) {
        view.setup_count = count;
        EXPECT_EQ(garage_tile_lines(view)[1].text, text);
    }
    view.engineer = EngineerSetup::StartsWithGame;
    // Three of the four companions are enabled, and "3 more" counts just those; the disabled one
    // is left out.
    view.companions = {{"Lapwise", true}, {"SimHub", true}, {"Crew Chief", true}, {"Off", false}};
    EXPECT_EQ(engineer_tile_lines(view).back().text, "and 3 more beside it");
    view.engineer = EngineerSetup::NotStarting;
    EXPECT_EQ(engineer_tile_lines(view).back().text, "Turn it on");
}

TEST(HomeView, LayoutFollowsThePageSize) {
    EXPECT_FLOAT_EQ(home_layout(900, 700, true).card_width, 170.4f);
    EXPECT_FLOAT_EQ(home_layout(700, 700, true).card_width, 150.0f);
    EXPECT_FLOAT_EQ(home_layout(900, 700, false).hero_height, 252.0f);  // 0.36 x 700, no cars
    // 0.36 x 400 would be 144, yet 210 is expected: on a low page the hero does not shrink with
    // the height.
    EXPECT_FLOAT_EQ(home_layout(900, 400, false).hero_height, 210.0f);
}

TEST(HomeAction, EachPressLandsWhereItSays) {
    struct Case {
        HomeAction action;
        Page page;
    };
    const Case cases[] = {{{HomeActionKind::Drive}, Page::Drive},
                          {{HomeActionKind::DriveAgain}, Page::Drive},
                          {{HomeActionKind::OpenOnline}, Page::Online},
                          {{HomeActionKind::OpenGarage}, Page::Garage},
                          {{HomeActionKind::ShowWhereItIs}, Page::Settings},
                          {{HomeActionKind::PickCar, 3}, Page::Drive}};
    for (const Case& c : cases) {
        App app;
        // Starts in the Session view, so the PickCar check below passes only if the press really
        // moves DRIVE to its Car view.
        app.drive_page.view = DriveView::Session;
        apply_home_action(app, c.action);
        EXPECT_EQ(app.page, c.page);
        if (c.action.kind == HomeActionKind::PickCar) {
            EXPECT_EQ(app.chosen_car, 3u);
            EXPECT_EQ(app.drive_page.view, DriveView::Car);
        }
        if (c.action.kind == HomeActionKind::ShowWhereItIs) {
            EXPECT_EQ(app.settings_page.view, settings::SettingsView::Folders);
        }
    }

    // The two presses depend on their order. With an engineer found but not yet set to start, the
    // first press sets both flags and stays on HOME; the second finds it already starting with the
    // game and opens COMPANIONS.
    HomeWorld world;
    world.app.engineer_path = "/opt/lapwise";
    world.app.kept.mention_the_engineer = false;
    apply_home_action(world.app, {HomeActionKind::Engineer});
    EXPECT_TRUE(world.app.kept.mention_the_engineer && world.app.kept.start_engineer_with_game);
    EXPECT_EQ(world.app.page, Page::Home);
    apply_home_action(world.app, {HomeActionKind::Engineer});
    EXPECT_EQ(world.app.page, Page::Companions);
}

TEST(AfterDriveCard, VerdictsButtonsAndSize) {
    struct Case {
        std::optional<std::uint32_t> before, now;
        Verdict verdict;
    };
    // Times are in milliseconds: 84000 - 83456 = 544, shown as 0.544 s. An equal time is no new
    // best, and without a lap this time the verdict is the same whether or not an earlier best
    // exists.
    const Case cases[] = {{84000, std::nullopt, {"No timed lap this time", false}},
                          {84000, 83456, {"New best \u2014 0.544 s quicker", true}},
                          {83456, 83456, {"Your best here stands", false}},
                          {std::nullopt, 90000, {"Your first best lap here", true}},
                          {std::nullopt, std::nullopt, {"No timed lap this time", false}}};
    for (const Case& c : cases)
        EXPECT_EQ(debrief_verdict(c.before, c.now), c.verdict);

    using enum EngineerState;
    // When the second argument is true the button leads to the garage even with no engineer found;
    // otherwise the engineer's state picks the label and the press.
    EXPECT_EQ(debrief_second_button(Ran, false), (SecondButton{"The garage", DebriefPress::Garage}));
    EXPECT_EQ(debrief_second_button(Ran, true), (SecondButton{"Apply in the garage", DebriefPress::Garage}));
    EXPECT_EQ(debrief_second_button(NotRunning, false),
              (SecondButton{"Turn the engineer on", DebriefPress::Engineer}));
    EXPECT_EQ(debrief_second_button(NotFound, false),
              (SecondButton{"Get your engineer", DebriefPress::Engineer}));
    EXPECT_EQ(debrief_second_button(NotFound, true),
              (SecondButton{"Apply in the garage", DebriefPress::Garage}));

    EXPECT_EQ(findings_heading(1), "YOUR ENGINEER: 1 THING");
    EXPECT_EQ(findings_heading(5), "YOUR ENGINEER: 5 THINGS");
    EXPECT_FLOAT_EQ(debrief_height(5), 378.0f);
    EXPECT_FLOAT_EQ(debrief_height(0), 326.0f);

    // Both outcomes clear the debrief. The first names no page and leaves the app on HOME; the
    // second also moves it to the garage.
    App app;
    app.debrief = Debrief{};
    apply_debrief_outcome(app, {std::nullopt, false, true});
    EXPECT_FALSE(app.debrief);
    EXPECT_EQ(app.page, Page::Home);
    app.debrief = Debrief{};
    apply_debrief_outcome(app, {Page::Garage, false, false});
    EXPECT_FALSE(app.debrief);
    EXPECT_EQ(app.page, Page::Garage);
}

}  // namespace
}  // namespace vd::app
