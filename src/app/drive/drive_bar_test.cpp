#include "app/drive/drive_bar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "kit/controls.h"
#include "support/widget_test_gui.h"

namespace vd::app {
namespace {

using enum ReadinessState;
using instance::RunningPrograms;

TEST(DriveBar, ReadinessChipsSayWhatIsReadyAndWhatBlocks) {
    const RunningPrograms idle{};
    const RunningPrograms steam{true, false, std::nullopt};
    const RunningPrograms game{true, true, std::nullopt};
    const RunningPrograms engineer{true, false, 42u};
    struct Case {
        const char* name;
        ReadinessFacts facts;
        std::vector<ReadinessLine> chips;
    };
    const Case cases[] = {
        {"no report yet",
         {std::nullopt, false, false, true, true, true, false, std::nullopt},
         {{"Looking at this machine\u2026", Pending}}},
        {"nothing chosen, Steam off",
         {idle, false, false, false, false, false, false, std::nullopt},
         {{"Choose a car and a circuit", Blocking},
          {"Steam is not running \u2014 start it", Warning, true},
          {"Assetto Corsa", Fine}}},
        {"game already running",
         {game, true, false, false, false, false, false, std::nullopt},
         {{"Steam", Fine}, {"Assetto Corsa is already running", Blocking}}},
        {"game coming up from our start",
         {game, true, true, false, false, false, false, std::nullopt},
         {{"Steam", Fine}, {"Assetto Corsa", Fine}}},
        {"engineer starts",
         {steam, true, false, true, true, true, false, std::nullopt},
         {{"Steam", Fine}, {"Assetto Corsa", Fine}, {"Engineer starts with the game", Fine}}},
        {"engineer already running",
         {engineer, true, false, true, true, true, false, std::nullopt},
         {{"Steam", Fine},
          {"Assetto Corsa", Fine},
          {"Engineer already running \u2014 it will be used", Fine}}},
        {"engineer found but not started with the game",
         {steam, true, false, true, true, false, false, std::nullopt},
         {{"Steam", Fine}, {"Assetto Corsa", Fine}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readiness_chips(c.facts), c.chips) << c.name;
}

TEST(DriveBar, ReadinessChipsSayWhatTheStartWillNeedAndKnowTheLaunchersOwnDrive) {
    ReadinessFacts facts;
    facts.running = RunningPrograms{true, false, std::nullopt};
    facts.car_and_circuit_chosen = true;
    facts.start_problem = "no Proton prefix \u2014 start the game once from Steam";
    EXPECT_EQ(readiness_chips(facts),
              (std::vector<ReadinessLine>{{"Steam", Fine}, {"no Proton prefix", Blocking}}));
    EXPECT_FALSE(drive_enabled(true, readiness_chips(facts), DriveButton::Idle));

    facts.running->game_running = true;
    facts.own_drive = true;
    EXPECT_EQ(readiness_chips(facts),
              (std::vector<ReadinessLine>{{"Steam", Fine}, {"Assetto Corsa \u2014 your drive is on", Fine}}));
}

TEST(DriveBar, TheEngineersWordGivesWayToTheChipsThenTheBestLap) {
    // A row 600 wide; the banner 240, the best lap 110.
    EXPECT_EQ(chip_row_right(200, 800, 240, 110), (ChipRowRight{true, true}));
    EXPECT_EQ(chip_row_right(420, 800, 240, 110), (ChipRowRight{false, true}));
    EXPECT_EQ(chip_row_right(700, 800, 240, 110), (ChipRowRight{false, false}));
    EXPECT_EQ(chip_row_right(500, 800, 240, 0), (ChipRowRight{true, true}));  // no best lap yet
}

TEST(DriveBar, SummarySaysTheSessionInOneLine) {
    session::Session weekend;
    weekend.kind = kept::SessionKind::Weekend;
    weekend.hour = 11;
    weekend.weather = 1;
    weekend.ambient_c = 24;
    weekend.practice_minutes = 10;
    weekend.qualifying_minutes = 10;
    weekend.laps = 5;
    weekend.opponent_count = 9;
    EXPECT_EQ(
        summary_line(weekend, 23),
        "Weekend  \u00b7  11:00  \u00b7  Mostly clear  \u00b7  24\u00b0C  \u00b7  10 min practice  \u00b7  "
        "10 min qualifying  \u00b7  5 laps  \u00b7  9 opponents");

    session::Session practice;
    practice.kind = kept::SessionKind::Practice;
    practice.hour = 7;
    practice.weather = 99;
    practice.minutes = 0;
    EXPECT_EQ(summary_line(practice, 23), "Practice  \u00b7  07:00  \u00b7  Clear  \u00b7  24\u00b0C");

    session::Session track_day = practice;
    track_day.kind = kept::SessionKind::TrackDay;
    track_day.minutes = 45;
    track_day.opponent_count = 9;
    EXPECT_EQ(summary_line(track_day, 5),
              "Track day  \u00b7  07:00  \u00b7  Clear  \u00b7  24\u00b0C  \u00b7  45 min  \u00b7  5 others "
              "on track");
}

TEST(DriveBar, EngineerBannerFollowsTheNotesAndTheSettings) {
    struct Case {
        BannerFacts facts;
        EngineerBanner banner;
    };
    const Case cases[] = {
        {{1, 0, true, true, true}, {"ENGINEER: 1 NOTE", BannerAction::OpenGarage, false}},
        {{3, 0, false, false, false}, {"ENGINEER: 3 NOTES", BannerAction::OpenGarage, false}},
        {{2, 1, true, true, true}, {"ENGINEER: 1 CHANGE TO MAKE", BannerAction::OpenGarage, false}},
        {{2, 2, true, true, true}, {"ENGINEER: 2 CHANGES TO MAKE", BannerAction::OpenGarage, false}},
        {{0, 0, false, true, true},
         {"GET YOUR ENGINEER \u2014 IT SAYS WHAT TO CHANGE", BannerAction::OpenEngineerPage, false}},
        {{0, 0, true, true, false}, {"ENGINEER OFF \u2014 TURN IT ON", BannerAction::TurnEngineerOn, false}},
        {{0, 0, true, false, true}, {"ENGINEER OFF \u2014 TURN IT ON", BannerAction::TurnEngineerOn, false}},
        {{0, 0, true, true, true}, {"YOUR ENGINEER STARTS WITH THE GAME", BannerAction::None, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engineer_banner(c.facts), c.banner) << c.banner.text;
}

TEST(DriveBar, TheButtonIsEnabledOnlyWhenIdleChosenAndUnblocked) {
    const RunningPrograms game{true, true, std::nullopt};
    EXPECT_EQ(drive_button_state(std::nullopt, false), DriveButton::Idle);
    EXPECT_EQ(drive_button_state(std::nullopt, true), DriveButton::Starting);
    EXPECT_EQ(drive_button_state(game, true), DriveButton::Running);
    EXPECT_EQ(drive_button_label(DriveButton::Idle), "\u25b6  Drive");
    EXPECT_EQ(drive_button_label(DriveButton::Starting), "Starting\u2026");

    const std::vector<ReadinessLine> warning = {{"Steam is not running \u2014 start it", Warning, true}};
    const std::vector<ReadinessLine> blocking = {{"Assetto Corsa is already running", Blocking}};
    EXPECT_TRUE(drive_enabled(true, warning, DriveButton::Idle));
    EXPECT_FALSE(drive_enabled(false, warning, DriveButton::Idle));
    EXPECT_FALSE(drive_enabled(true, blocking, DriveButton::Idle));
    EXPECT_FALSE(drive_enabled(true, warning, DriveButton::Starting));

    EXPECT_TRUE(enter_presses_drive(true, false));
    EXPECT_FALSE(enter_presses_drive(true, true));
    EXPECT_FALSE(enter_presses_drive(false, false));
}

// A press through effects that write down what each step saw.
struct PressWorld {
    App app;
    std::vector<std::string> steps;
    bool start_fails = false;
    std::vector<kept::Aid> aids_written;
    DriveEffects effects() {
        DriveEffects e;
        e.save_plan = [this](const kept::SessionPlan& plan) { steps.push_back("plan " + plan.car); };
        e.save_settings = [this](const kept::Settings& kept) {
            steps.push_back("settings " + (kept.recent_tracks.empty() ? "" : kept.recent_tracks.front()));
        };
        e.notes_started = [this](std::string_view, std::string_view) -> std::optional<std::string> {
            steps.push_back("notes");
            return "2026-12-01T10:00:00";
        };
        e.best_time = [this](std::string_view, std::string_view,
                             std::string_view) -> std::optional<std::uint32_t> {
            steps.push_back("best");
            return 83456u;
        };
        e.opponents = [this](const session::Session&) {
            steps.push_back("opponents");
            return std::vector<session::Opponent>{{"other_car", "", "A. Halvorsen"}};
        };
        e.write_and_start = [this](const session::Session& s) -> std::expected<void, session::LaunchError> {
            steps.push_back("start " + s.car + " " + s.track + "/" + s.track_config);
            aids_written = s.aids;
            if (start_fails) return std::unexpected(session::NotStarted{"no Proton"});
            return {};
        };
        e.start_companions = [this] { steps.push_back("companions"); };
        return e;
    }
};

TEST(DriveBar, APressSavesRemembersAndStartsInOrder) {
    ac::CarEntry car;
    car.id = "ks_car";
    car.name = "The Car";
    ac::TrackEntry spa;
    spa.id = "spa";
    spa.layout = "gp";
    spa.name = "Spa";
    PressWorld world;
    world.app.session.kind = kept::SessionKind::Race;
    world.app.launch_message = "an old problem";
    world.app.kept.recent_tracks = {"monza"};
    press_drive(world.app, car, spa, world.effects(), 12.5);
    EXPECT_EQ(world.steps,
              (std::vector<std::string>{"opponents", "plan ks_car", "notes", "best", "settings spa/gp",
                                        "start ks_car spa/gp", "companions"}));
    EXPECT_FALSE(world.app.launch_message);
    EXPECT_EQ(world.app.start_pending_since, 12.5);
    EXPECT_EQ(world.app.kept.recent_cars.front(), "ks_car");
    EXPECT_EQ(world.app.kept.recent_tracks, (std::vector<std::string>{"spa/gp", "monza"}));
    ASSERT_TRUE(world.app.current_drive);
    EXPECT_EQ(world.app.current_drive->best_before, 83456u);
    EXPECT_EQ(world.app.current_drive->circuit_name, "Spa");
    EXPECT_EQ(world.app.session.opponents.size(), 1u);

    PressWorld failing;
    failing.start_fails = true;
    failing.app.session.kind = kept::SessionKind::Practice;
    failing.app.session.opponents = {{"left", "", "over"}};
    ac::TrackEntry monza;
    monza.id = "monza";
    monza.name = "Monza";
    press_drive(failing.app, car, monza, failing.effects(), 3.0);
    EXPECT_EQ(failing.steps.back(), "start ks_car monza/");
    EXPECT_TRUE(failing.app.launch_message);
    EXPECT_FALSE(failing.app.start_pending_since);
    EXPECT_TRUE(failing.app.session.opponents.empty());
    EXPECT_EQ(failing.app.kept.recent_tracks.front(), "monza");
    EXPECT_TRUE(drive_enabled(true, {},
                              drive_button_state(std::nullopt, failing.app.start_pending_since.has_value())));
}

// Aids kept for the game's first start go with it; after that the game's own file is theirs.
TEST(DriveBar, AStartHandsTheKeptAidsToTheGame) {
    ac::CarEntry car;
    car.id = "ks_car";
    ac::TrackEntry spa;
    spa.id = "spa";
    const std::vector<kept::Aid> aids = {{"ABS", "2"}, {"IDEAL_LINE", "1"}};
    for (const bool fails : {false, true}) {
        PressWorld world;
        world.start_fails = fails;
        world.app.session.aids = aids;
        world.app.plan.aids = aids;
        press_drive(world.app, car, spa, world.effects(), 1.0);
        EXPECT_EQ(world.aids_written, aids);
        if (fails) {
            EXPECT_EQ(world.app.session.aids, aids);
            EXPECT_EQ(world.app.plan.aids, aids);
            continue;
        }
        EXPECT_TRUE(world.app.session.aids.empty());
        EXPECT_TRUE(world.app.plan.aids.empty());
        // Saved again once they are in the game's file, before the companions start.
        EXPECT_EQ(std::vector<std::string>(world.steps.end() - 3, world.steps.end()),
                  (std::vector<std::string>{"start ks_car spa/", "plan ks_car", "companions"}));
    }
}

using DriveBarGui = kit::WidgetGui;

TEST_F(DriveBarGui, EnterInAFocusedSearchFieldDoesNotPressDrive) {
    std::string search;
    bool pressed = false;
    const auto draw = [&] {
        ImGui::SetKeyboardFocusHere();
        kit::search_field("cars", search, "Find a car", 210);
        const bool enter = ImGui::IsKeyPressed(ImGuiKey_Enter, false);
        if (enter_presses_drive(enter, ImGui::GetIO().WantTextInput)) pressed = true;
    };
    frames(3, draw);
    key(ImGuiKey_Enter, true);
    frame(draw);
    key(ImGuiKey_Enter, false);
    frame(draw);
    EXPECT_FALSE(pressed);
}

}  // namespace
}  // namespace vd::app
