/*
 * Checks the rules behind the drive bar, mostly by calling them as plain functions on hand-made
 * facts: chips, the right end of the chip row, the summary line, the engineer's banner and the
 * button's state. The press itself runs against an App whose effects are replaced by recorders, so
 * a test can read back which step ran, in what order and with which data. A press either starts
 * the game at once or leaves a wait for Steam in the App, which later calls of follow_steam_wait
 * finish or give up. Times are passed in as numbers, so no test sleeps. The start check works on
 * real files in a temporary folder, and one test draws a search field frame by frame.
 */
#include "app/drive/drive_bar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "kit/controls.h"
#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"
#include "platform/host.h"
#include "platform/paths.h"
#include "support/widget_test_gui.h"

namespace vd::app {
namespace {

using enum ReadinessState;
using instance::RunningPrograms;

// Compares the whole chip list, so the order counts as well as the text and the state: a missing
// choice comes first, then Steam, then the game, then the engineer.
TEST(DriveBar, ReadinessChipsSayWhatIsReadyAndWhatBlocks) {
    const RunningPrograms idle{};
    // The values say whether Steam runs, whether the game runs, and whether an engineer is already
    // up; here an empty last value means there is none.
    const RunningPrograms steam{true, false, std::nullopt};
    const RunningPrograms game{true, true, std::nullopt};
    const RunningPrograms engineer{true, false, 42u};
    struct Case {
        const char* name;
        ReadinessFacts facts;
        std::vector<ReadinessLine> chips;
    };
    // Without a report only the pending chip appears, although no car is chosen in that row
    // either. Once there is a report, a running game blocks, unless the third fact is set, as in
    // the row for our own start. In the last row the engineer gets no chip at all, because one of
    // its three facts is false.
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
         {{"Steam", Fine}, {std::string(k_game_runs_elsewhere), Blocking}}},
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
    // The row's name is printed on failure, since the compared lists alone would not tell which
    // case broke.
    for (const Case& c : cases)
        EXPECT_EQ(readiness_chips(c.facts), c.chips) << c.name;
}

TEST(DriveBar, ReadinessChipsSayWhatTheStartWillNeedAndKnowTheLaunchersOwnDrive) {
    ReadinessFacts facts;
    facts.running = RunningPrograms{true, false, std::nullopt};
    facts.car_and_circuit_chosen = true;
    // A problem may carry a detail after the dash, here a file path. The chip keeps only the
    // sentence before it, so the path must not turn up in the expected text.
    facts.start_problem = "Start Assetto Corsa once from Steam: that repairs its Proton. \u2014 /steam/x.vdf";
    EXPECT_EQ(
        readiness_chips(facts),
        (std::vector<ReadinessLine>{
            {"Steam", Fine}, {"Start Assetto Corsa once from Steam: that repairs its Proton.", Blocking}}));
    // A car and a circuit are chosen and the button is idle, so the blocking chip alone holds the
    // button here.
    EXPECT_FALSE(drive_enabled(true, readiness_chips(facts), DriveButton::Idle));

    // The start problem is still set at this point. With the launcher's own drive on, its chip
    // gives way to the one about the drive, as a start that has already happened needs no check.
    facts.running->game_running = true;
    facts.own_drive = true;
    EXPECT_EQ(readiness_chips(facts),
              (std::vector<ReadinessLine>{{"Steam", Fine}, {"Assetto Corsa \u2014 your drive is on", Fine}}));
}

// The first flag is the banner, the second the best lap. When both no longer fit, the banner goes
// first.
TEST(DriveBar, TheEngineersWordGivesWayToTheChipsThenTheBestLap) {
    // A row 600 wide; the banner 240, the best lap 110.
    EXPECT_EQ(chip_row_right(200, 800, 240, 110), (ChipRowRight{true, true}));
    // Room left is 800 - 420 = 380, and the two widths add up to only 350. The banner still has to
    // go, so the gaps around them count too.
    EXPECT_EQ(chip_row_right(420, 800, 240, 110), (ChipRowRight{false, true}));
    // Only 100 is left, less than the 110 of the best lap, so both go.
    EXPECT_EQ(chip_row_right(700, 800, 240, 110), (ChipRowRight{false, false}));
    // 300 is left, enough for the banner of 240. A best lap of width 0 takes no room and its flag
    // stays true.
    EXPECT_EQ(chip_row_right(500, 800, 240, 0), (ChipRowRight{true, true}));  // no best lap yet
}

// The second argument caps the number of opponents shown. It is 23 for the weekend, so all 9 are
// named, and 5 for the track day, so the same 9 become 5.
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
    // A weather number without a name of its own falls back to "Clear" instead of failing.
    practice.weather = 99;
    // Zero minutes leave the duration out of the line; the track day below sets 45 and gets "45
    // min". The hour 7 is padded to "07:00".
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

// The rows run from the strongest claim to the weakest: changes to make, then notes, then the
// offers to get the engineer or turn it on. Two notes with one change therefore read "1 CHANGE".
// The second row shows that notes are announced even when all three settings are false.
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
    // The expected text doubles as the failure message, although two rows share the same one.
    for (const Case& c : cases)
        EXPECT_EQ(engineer_banner(c.facts), c.banner) << c.banner.text;
}

TEST(DriveBar, TheButtonIsEnabledOnlyWhenIdleChosenAndUnblocked) {
    const RunningPrograms game{true, true, std::nullopt};
    // The arguments are the watcher's report, a pending start, a current drive and a wait for
    // Steam, in the order button_of passes them.
    EXPECT_EQ(drive_button_state(std::nullopt, false, false, false), DriveButton::Idle);
    EXPECT_EQ(drive_button_state(std::nullopt, true, false, false), DriveButton::Starting);
    EXPECT_EQ(drive_button_state(std::nullopt, false, false, true), DriveButton::WaitingForSteam);
    // A running game turns the button to Running when either a pending start or a current drive
    // ties it to this launcher. Both routes are checked, each with the other flag off.
    EXPECT_EQ(drive_button_state(game, true, false, false), DriveButton::Running);
    EXPECT_EQ(drive_button_state(game, false, true, false), DriveButton::Running);
    EXPECT_EQ(drive_button_label(DriveButton::Idle), "\u25b6  Drive");
    EXPECT_EQ(drive_button_label(DriveButton::Starting), "Starting\u2026");
    EXPECT_EQ(drive_button_label(DriveButton::WaitingForSteam), "Starting Steam\u2026");

    // A game started elsewhere is no drive of this launcher: the button stays as it was, held by the chip.
    ReadinessFacts elsewhere;
    elsewhere.running = game;
    elsewhere.car_and_circuit_chosen = true;
    const DriveButton held = drive_button_state(game, false, false, false);
    EXPECT_EQ(drive_button_label(held), "\u25b6  Drive");
    EXPECT_FALSE(drive_enabled(true, readiness_chips(elsewhere), held));

    // A warning leaves the button usable, because Drive can start Steam itself. Only the blocking
    // chip below holds it.
    const std::vector<ReadinessLine> warning = {{"Steam is not running \u2014 start it", Warning, true}};
    const std::vector<ReadinessLine> blocking = {{"Assetto Corsa is already running", Blocking}};
    EXPECT_TRUE(drive_enabled(true, warning, DriveButton::Idle));
    EXPECT_FALSE(drive_enabled(false, warning, DriveButton::Idle));
    EXPECT_FALSE(drive_enabled(true, blocking, DriveButton::Idle));
    EXPECT_FALSE(drive_enabled(true, warning, DriveButton::Starting));

    // The second argument says that a text field is taking the keys; then Enter belongs to the
    // field.
    EXPECT_TRUE(enter_presses_drive(true, false));
    EXPECT_FALSE(enter_presses_drive(true, true));
    EXPECT_FALSE(enter_presses_drive(false, false));
}

// A press through effects that write down what each step saw.
struct PressWorld {
    // Holds the App under test together with the record of its steps. The two fail flags can be
    // set before a press to make that effect refuse.
    App app;
    std::vector<std::string> steps;
    bool start_fails = false;
    bool steam_fails = false;
    std::vector<kept::Aid> aids_written;
    // Each effect captures this, and a press that waits for Steam uses them again later through
    // the App. The world must therefore stay alive and in place until the wait is over.
    DriveEffects effects() {
        DriveEffects e;
        e.save_plan = [this](const kept::SessionPlan& plan) { steps.push_back("plan " + plan.car); };
        // Writes down the newest circuit, which proves that the recent lists were updated before
        // the settings were saved.
        e.save_settings = [this](const kept::Settings& kept) {
            steps.push_back("settings " + (kept.recent_tracks.empty() ? "" : kept.recent_tracks.front()));
        };
        e.notes_started = [this](std::string_view, std::string_view) -> std::optional<std::string> {
            steps.push_back("notes");
            return "2026-12-01T10:00:00";
        };
        // The fixed time comes back as best_before in the current drive, so the test can see that
        // it was read before the start.
        e.best_time = [this](std::string_view, std::string_view,
                             std::string_view) -> std::optional<std::uint32_t> {
            steps.push_back("best");
            return 83456u;
        };
        e.opponents = [this](const session::Session&) {
            steps.push_back("opponents");
            return std::vector<session::Opponent>{{"other_car", "", "A. Halvorsen"}};
        };
        // The step and the aids are recorded before the failure is returned, so a refused start
        // still shows what it was given. With an empty layout the circuit ends in a bare slash, as
        // in "spa/".
        e.write_and_start = [this](const session::Session& s) -> std::expected<void, session::LaunchError> {
            steps.push_back("start " + s.car + " " + s.track + "/" + s.track_config);
            aids_written = s.aids;
            if (start_fails) return std::unexpected(session::NotStarted{"no Proton"});
            return {};
        };
        e.start_companions = [this] { steps.push_back("companions"); };
        // Recorded before it can fail, like the start: the step means that Steam was asked for,
        // not that it came up.
        e.start_steam = [this]() -> Result<void> {
            steps.push_back("steam");
            if (steam_fails) return fail("steam: No such file or directory");
            return {};
        };
        return e;
    }
};

// Plays two presses: a race that starts, and a practice whose start is refused.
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
    // The plan and the settings are saved before the start, and the companions come last, only
    // once the start has worked. Asking for opponents comes first, so the session is complete when
    // it is written.
    EXPECT_EQ(world.steps,
              (std::vector<std::string>{"opponents", "plan ks_car", "notes", "best", "settings spa/gp",
                                        "start ks_car spa/gp", "companions"}));
    EXPECT_FALSE(world.app.launch_message);
    EXPECT_EQ(world.app.start_pending_since, 12.5);
    EXPECT_EQ(world.app.kept.recent_cars.front(), "ks_car");
    // The new circuit goes in front as id and layout, and the older one moves down.
    EXPECT_EQ(world.app.kept.recent_tracks, (std::vector<std::string>{"spa/gp", "monza"}));
    ASSERT_TRUE(world.app.current_drive);
    EXPECT_EQ(world.app.current_drive->best_before, 83456u);
    EXPECT_EQ(world.app.current_drive->circuit_name, "Spa");
    EXPECT_EQ(world.app.session.opponents.size(), 1u);

    PressWorld failing;
    failing.start_fails = true;
    failing.app.session.kind = kept::SessionKind::Practice;
    // An opponent left over from another kind of session must not follow into a practice; the
    // press empties the list, and no "opponents" step is needed for that.
    failing.app.session.opponents = {{"left", "", "over"}};
    ac::TrackEntry monza;
    monza.id = "monza";
    monza.name = "Monza";
    press_drive(failing.app, car, monza, failing.effects(), 3.0);
    // The start is the last step, so the companions are not started after a refusal.
    EXPECT_EQ(failing.steps.back(), "start ks_car monza/");
    EXPECT_TRUE(failing.app.launch_message);
    EXPECT_FALSE(failing.app.start_pending_since);
    EXPECT_TRUE(failing.app.session.opponents.empty());
    // The choice is remembered although the game did not start, as the settings are saved before
    // the attempt.
    EXPECT_EQ(failing.app.kept.recent_tracks.front(), "monza");
}

// Works out the button from the App's fields, so the tests below check what the press left behind
// and not a stored state.
DriveButton button_of(const App& app) {
    return drive_button_state(app.process_watch.latest, app.start_pending_since.has_value(),
                              app.current_drive.has_value(), app.drive_page.steam_wait.has_value());
}

const RunningPrograms k_no_steam{false, false, std::nullopt};
const RunningPrograms k_steam{true, false, std::nullopt};

// Under Proton the game needs the Steam client: Drive starts it and the game waits for the watcher to
// see it.
TEST(DriveBar, WithSteamOffDriveStartsSteamAndTheGameOnceSteamRuns) {
    ac::CarEntry car;
    car.id = "ks_car";
    ac::TrackEntry spa;
    spa.id = "spa";
    PressWorld world;
    world.app.process_watch.latest = k_no_steam;
    press_drive(world.app, car, spa, world.effects(), 10.0);
    // Everything is saved at the press, but no "start" follows: the game is held back until the
    // watcher reports Steam.
    EXPECT_EQ(world.steps,
              (std::vector<std::string>{"plan ks_car", "notes", "best", "settings spa", "steam"}));
    EXPECT_EQ(drive_button_label(button_of(world.app)), "Starting Steam\u2026");
    ReadinessFacts facts;
    facts.running = world.app.process_watch.latest;
    facts.car_and_circuit_chosen = true;
    facts.steam_pending = true;
    // While the launcher is waiting, the Steam chip is pending and no longer a warning that asks
    // for a click.
    EXPECT_EQ(readiness_chips(facts)[0], (ReadinessLine{"Starting Steam\u2026", Pending}));

    // This look comes 30 seconds after the press at 10, so the wait has to allow more than 30
    // seconds for the start below to happen.
    follow_steam_wait(world.app, 40.0);  // still no Steam
    EXPECT_EQ(world.steps.back(), "steam");
    world.app.process_watch.latest = k_steam;
    follow_steam_wait(world.app, 41.0);
    EXPECT_EQ(std::vector<std::string>(world.steps.end() - 2, world.steps.end()),
              (std::vector<std::string>{"start ks_car spa/", "companions"}));
    // The pending start counts from the moment the game was started, 41, and not from the press at
    // 10, so the wait for Steam does not use up its time.
    EXPECT_EQ(world.app.start_pending_since, 41.0);
    EXPECT_FALSE(world.app.drive_page.steam_wait);
    EXPECT_EQ(drive_button_label(button_of(world.app)), "Starting\u2026");

    // With Steam running (or before the watcher's first report) the game starts at once.
    for (const std::optional<RunningPrograms>& latest :
         {std::optional(k_steam), std::optional<RunningPrograms>()}) {
        // A missing report is treated like a running Steam: only a report that says Steam is off
        // leads to the wait.
        PressWorld running;
        running.app.process_watch.latest = latest;
        press_drive(running.app, car, spa, running.effects(), 1.0);
        EXPECT_EQ(std::ranges::count(running.steps, "steam"), 0);
        EXPECT_EQ(running.steps.back(), "companions");
    }
}

// Whatever refuses the start, the line says why in one sentence, nothing starts and the button is as it
// was before the press.
TEST(DriveBar, ARefusedStartLeavesTheButtonAsItWas) {
    // Each row sets up a world, presses at time 5, may let time pass, and then gives the line that
    // must be shown.
    ac::CarEntry car;
    car.id = "ks_car";
    ac::TrackEntry spa;
    spa.id = "spa";
    struct Case {
        const char* name;
        // Plain function pointers are enough because the lambdas capture nothing; all they change
        // is the world they are handed.
        void (*set_up)(PressWorld&);
        void (*after)(PressWorld&);
        std::string line;
    };
    const Case cases[] = {
        {"the game would not start", [](PressWorld& w) { w.start_fails = true; }, [](PressWorld&) {},
         "the game would not start: no Proton"},
        {"Steam would not start",
         [](PressWorld& w) {
             w.steam_fails = true;
             w.app.process_watch.latest = k_no_steam;
         },
         [](PressWorld&) {}, std::string(k_steam_would_not_start)},
        {"Steam never came", [](PressWorld& w) { w.app.process_watch.latest = k_no_steam; },
         [](PressWorld& w) {
             // Checks both sides of the limit: one second before it the button still waits, and at
             // exactly k_steam_wait_seconds after the press the wait is given up.
             follow_steam_wait(w.app, 5.0 + k_steam_wait_seconds - 1);
             EXPECT_EQ(button_of(w.app), DriveButton::WaitingForSteam) << "given up too soon";
             follow_steam_wait(w.app, 5.0 + k_steam_wait_seconds);
         },
         std::string(k_steam_did_not_come)},
    };
    for (const Case& c : cases) {
        PressWorld world;
        c.set_up(world);
        const DriveButton before = button_of(world.app);
        press_drive(world.app, car, spa, world.effects(), 5.0);
        c.after(world);
        EXPECT_EQ(world.app.launch_message, c.line) << c.name;
        EXPECT_EQ(button_of(world.app), before) << c.name;
        // The chips are left empty, so this asks only whether the button itself can be pressed
        // again.
        EXPECT_TRUE(drive_enabled(true, {}, button_of(world.app))) << c.name;
        EXPECT_FALSE(world.app.current_drive) << c.name;
        EXPECT_EQ(std::ranges::count(world.steps, "companions"), 0) << c.name;
        const auto starts =
            std::ranges::count_if(world.steps, [](const std::string& s) { return s.starts_with("start"); });
        // Only the first row gets as far as the start effect, which records its step before
        // refusing. In the two Steam rows the game is never tried.
        EXPECT_EQ(starts, c.line == "the game would not start: no Proton" ? 1 : 0) << c.name;
        // A game started from Steam later is not taken for this launcher's drive.
        world.app.process_watch.latest = RunningPrograms{true, true, std::nullopt};
        EXPECT_EQ(drive_button_label(button_of(world.app)), "\u25b6  Drive") << c.name;
    }
}

#ifndef _WIN32
// A Steam with a Proton, and a game that Steam has not started yet: the check follows the machine while
// the launcher runs, looking again at most every few seconds.
TEST(DriveBar, TheStartCheckFollowsThePrefixProtonAndGameFolder) {
    // Builds the smallest set of files the check accepts, then adds and removes parts of it to see
    // the answer change.
    platform::TempFolder temp;
    platform::FakeOs os;
    os.set_steam_folder(temp.make_folder("steam"));
    temp.write("steam/steamapps/common/Proton 9.0/toolmanifest.vdf",
               "\"manifest\" { \"version\" \"2\" \"commandline\" \"/proton %verb%\" }");
    temp.write("steam/steamapps/common/Proton 9.0/proton", "#!/bin/sh\n");
    const std::string game = temp.make_folder("game");
    temp.write("game/acs.exe", "MZ");
    DrivePageState page;
    // Reads the answer kept in the page, so it may only be called after follow_start_check has run
    // once.
    const auto problem = [&] { return page.start_check->problem.value_or("none"); };

    // The first call looks at once, whatever the time is; true means that the files were looked at
    // in this call.
    EXPECT_TRUE(follow_start_check(page, os, game, true, 100.0));
    EXPECT_EQ(problem(), "Start Assetto Corsa once from Steam: that makes its Proton prefix.");
    // The player starts the game once from Steam.
    temp.make_folder("steam/steamapps/compatdata/244210/pfx/drive_c/users/steamuser/Documents");
    // The prefix exists by now, but half a second too early the old answer stands. At exactly
    // k_start_check_seconds after the last look, the files are read again.
    EXPECT_FALSE(follow_start_check(page, os, game, true, 100.0 + k_start_check_seconds - 0.5));
    EXPECT_NE(problem(), "none") << "looked again sooner than promised";
    EXPECT_TRUE(follow_start_check(page, os, game, true, 100.0 + k_start_check_seconds));
    EXPECT_EQ(problem(), "none");

    ReadinessFacts facts;
    facts.running = k_steam;
    facts.car_and_circuit_chosen = true;
    // Follows the answer through to the button: with no problem there is no blocking chip.
    facts.start_problem = page.start_check->problem;
    EXPECT_TRUE(drive_enabled(true, readiness_chips(facts), DriveButton::Idle));

    // What goes away is seen too: the Proton, then acs.exe from the game folder.
    std::filesystem::remove_all(temp / "steam/steamapps/common");
    EXPECT_TRUE(follow_start_check(page, os, game, true, 200.0));
    EXPECT_EQ(problem(), "Start Assetto Corsa once from Steam: that installs the Proton it runs with.");
    std::filesystem::remove(temp / "game/acs.exe");
    // 10 seconds after the look at 200, so k_start_check_seconds may be at most 10 for this call
    // to look again.
    EXPECT_TRUE(follow_start_check(page, os, game, true, 210.0));
    // The Proton is still gone too, yet the game folder is named: it is the more basic problem and
    // comes first. The folder's path follows the dash, in the part the chip leaves out.
    EXPECT_EQ(problem(), std::string(k_no_game_here) + " \u2014 " + game);
}
#endif

// Aids kept for the game's first start go with it; after that the game's own file is theirs.
TEST(DriveBar, AStartHandsTheKeptAidsToTheGame) {
    ac::CarEntry car;
    car.id = "ks_car";
    ac::TrackEntry spa;
    spa.id = "spa";
    const std::vector<kept::Aid> aids = {{"ABS", "2"}, {"IDEAL_LINE", "1"}};
    // Runs the same press with a start that works and one that is refused, as only the first may
    // drop the aids.
    for (const bool fails : {false, true}) {
        PressWorld world;
        world.start_fails = fails;
        world.app.session.aids = aids;
        // The aids sit in both the session and the plan. Clearing just one would bring them back
        // from the other.
        world.app.plan.aids = aids;
        press_drive(world.app, car, spa, world.effects(), 1.0);
        EXPECT_EQ(world.aids_written, aids);
        if (fails) {
            // The game did not take them over, so they are kept for the next try.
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

// The same Enter reaches both the field and the drive bar's key test; WantTextInput is what keeps
// them apart.
TEST_F(DriveBarGui, EnterInAFocusedSearchFieldDoesNotPressDrive) {
    std::string search;
    bool pressed = false;
    const auto draw = [&] {
        // Gives the focus to the next widget, so it has to come right before the search field, in
        // each frame.
        ImGui::SetKeyboardFocusHere();
        kit::search_field("cars", search, "Find a car", 210);
        const bool enter = ImGui::IsKeyPressed(ImGuiKey_Enter, false);
        // Only ever set to true, so a press in any one of the frames is still seen at the end.
        if (enter_presses_drive(enter, ImGui::GetIO().WantTextInput)) pressed = true;
    };
    // The focus and WantTextInput settle over the following frames, so a few are drawn before the
    // key goes down.
    frames(3, draw);
    key(ImGuiKey_Enter, true);
    frame(draw);
    key(ImGuiKey_Enter, false);
    frame(draw);
    EXPECT_FALSE(pressed);
}

}  // namespace
}  // namespace vd::app
