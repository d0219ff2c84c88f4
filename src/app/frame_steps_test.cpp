/*
 * Runs single steps of a frame by hand: taking in the catalogue, the global keys, the page
 * entrance, the toast, the watch on game and engineer, the engineer card and the answers of
 * background workers. Answers come over channels, so a test sends a value or drops the sender,
 * calls the step and looks at what changed. Time is mostly a plain argument, which lets waits of
 * 30 or 90 seconds pass at once. Keys and clicks go through a real ImGui frame, because ImGui
 * reports them only there.
 */
#include "app/frame_steps.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/engineer_card.h"
#include "app/game_watch.h"
#include "app/intake.h"
#include "app/status/toast.h"
#include "kit/fonts.h"
#include "kit/motion.h"
#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"
#include "support/app_world.h"
#include "support/test_gui.h"
#include "support/widget_test_gui.h"

namespace vd::app {
namespace {

// An App as it stands before the scan has answered: the receiver sits in scan, and the plan waits
// for a catalogue to be matched against.
App app_waiting_for(Receiver<ac::Catalogue> receiver, kept::SessionPlan plan) {
    App app;
    app.scan = std::move(receiver);
    app.pending_plan = std::move(plan);
    return app;
}

TEST(Catalogue, ThePlanIsMatchedByteForByteAndWhatIsMissingFallsToTheFirst) {
    struct Case {
        std::string car, track, layout;
        std::optional<std::size_t> car_index, track_index;
    };
    // The car and the layout of the first row stand at index 1 of the catalogue, so a 1 means a
    // match and a 0 in the next two rows means the fallback. In the last row a match at the front
    // and a fallback would look alike.
    const Case cases[] = {
        {"ks_mazda_mx5", "spa", "gp", 1, 1},
        {"KS_MAZDA_MX5", "spa", "", 0, 0},  // case and a missing layout do not match
        {"gone_car", "spa", "gp", 0, 1},    // the circuit is matched on its own
        {"abarth500", "magione", "", 0, 0},
    };
    for (const Case& c : cases) {
        auto [tx, rx] = channel<ac::Catalogue>();
        kept::SessionPlan plan;
        plan.car = c.car;
        plan.track = c.track;
        plan.track_config = c.layout;
        plan.skin = "red";
        App app = app_waiting_for(std::move(rx), plan);
        // The sender is alive but has sent nothing, so the step returns before it touches the
        // plan.
        take_catalogue(app);
        EXPECT_FALSE(app.chosen_car) << "nothing is chosen before the catalogue";
        ASSERT_TRUE(app.pending_plan);
        tx.send(two_cars_two_layouts());
        take_catalogue(app);
        EXPECT_EQ(app.chosen_car, c.car_index) << c.car;
        EXPECT_EQ(app.chosen_track, c.track_index) << c.track << "/" << c.layout;
        // The livery is copied from the plan without a look at the catalogue, so it is set even
        // where the plan's car was not found and the first one took its place.
        EXPECT_EQ(app.session.skin, "red");
        EXPECT_FALSE(app.pending_plan);
    }
}

TEST(Catalogue, AScanThatDiesGivesEmptyListsAtOnceAndALaterScanChoosesItsFirstCar) {
    auto [tx, rx] = channel<ac::Catalogue>();
    App app = app_waiting_for(std::move(rx), {});
    { auto gone = std::move(tx); }
    // The sender was moved into the block above and died there, which closes the channel with
    // nothing in it. The step answers with an empty catalogue, so scan no longer holds a receiver
    // to wait on.
    take_catalogue(app);
    const auto* got = std::get_if<std::shared_ptr<const ac::Catalogue>>(&app.scan);
    ASSERT_TRUE(got);
    EXPECT_TRUE((*got)->cars.empty());
    EXPECT_FALSE((*got)->game_folder);
    EXPECT_FALSE(app.chosen_car);

    auto [tx2, rx2] = channel<ac::Catalogue>();
    // Choosing the first entry is tried on each call and not just for the first catalogue. Nothing
    // could be chosen from the empty lists, so both choices are still open when this one arrives.
    app.scan = std::move(rx2);
    tx2.send(two_cars_two_layouts());
    take_catalogue(app);
    EXPECT_EQ(app.chosen_car, 0u);
    EXPECT_EQ(app.chosen_track, 0u);
}

TEST(Catalogue, ItsNamesInAnyScriptAreBakedBeforeTheNextFrame) {
    kit::TestGui gui;
    kit::set_up_fonts(1.0f, {});  // the built-in faces, which have Latin, Greek and Cyrillic
    auto [tx, rx] = channel<ac::Catalogue>();
    App app = app_waiting_for(std::move(rx), {});
    ac::Catalogue c = two_cars_two_layouts();
    // One name goes into each field that is baked: car name, brand, circuit name and country. A
    // field left out of the baking would show up as an absent glyph below.
    c.cars[0].name = "Dacia Cup\u0103 \u0218tefan";
    c.cars[1].brand = "\u03A4\u03B1\u03C7\u03CD\u03C2";
    c.tracks[0].name = "\u0490\u0430\u043B\u0438\u0446\u044C\u043A\u0430";
    c.tracks[1].country = "\u00C9lis\u0151";
    tx.send(std::move(c));
    take_catalogue(app);
    EXPECT_TRUE(kit::apply_pending_fonts());
    // These code points come from the four names above. FindGlyphNoFallback returns null for a
    // glyph the font lacks, where FindGlyph would return the replacement glyph and hide the gap.
    for (ImWchar wanted : {0x0103, 0x0218, 0x03A4, 0x03CD, 0x0490, 0x044C, 0x0151}) {
        EXPECT_NE(kit::font(kit::Family::Proportional, 16).font->FindGlyphNoFallback(wanted), nullptr)
            << "U+" << std::hex << wanted;
    }
    EXPECT_FALSE(kit::apply_pending_fonts()) << "one rebuild for the whole catalogue";
}

TEST(DroppedFiles, TwoFoldersOneInstallableOpenAddContentWithTheItemAndTheMiss) {
    platform::TempFolder drop, game;
    drop.write("abc/ui/ui_car.json", R"({"name": "Abc GT"})");
    drop.write("abc/data.acd", "x");
    drop.write("notes/readme.txt", "nothing");
    // A car with the same id in the game folder is what gives the dropped one its installed_at.
    game.write("content/cars/abc/data.acd", "old");
    ac::Catalogue catalogue;
    catalogue.game_folder = game.path();
    App app;
    app.scan = std::make_shared<const ac::Catalogue>(std::move(catalogue));

    add_dropped_paths(app, {});
    EXPECT_EQ(app.page, Page::Home) << "no drop, no page change";
    add_dropped_paths(app, {drop / "abc", drop / "notes"});
    EXPECT_EQ(app.page, Page::Library);
    EXPECT_EQ(app.library.view, LibraryView::AddContent);
    ASSERT_TRUE(take_every_drop(app.dropped));
    ASSERT_EQ(app.dropped.items.size(), 1u);
    EXPECT_EQ(app.dropped.items[0].item.id, "abc");
    EXPECT_EQ(app.dropped.items[0].item.name, "Abc GT");
    EXPECT_TRUE(app.dropped.items[0].installed_at) << "the game has a car of that name";
    // The folder that holds no content is reported by its path and does not become an item.
    EXPECT_EQ(app.dropped.not_recognised, std::vector<std::string>{drop / "notes"});

    // The same folder again is listed again; without a game folder nothing is "already there".
    app.scan = std::make_shared<const ac::Catalogue>();
    add_dropped_paths(app, {drop / "abc"});
    ASSERT_TRUE(take_every_drop(app.dropped));
    ASSERT_EQ(app.dropped.items.size(), 2u);
    EXPECT_FALSE(app.dropped.items[1].installed_at);
}

class Keys : public kit::WidgetGui {};

TEST_F(Keys, CtrlKTogglesThePaletteOncePerPressAndKAloneDoesNothing) {
    App app;
    // Leftovers that opening the palette has to clear; the checks after Ctrl K would pass
    // trivially with the defaults.
    app.command_palette.palette_query = "spa";
    app.command_palette.palette_row = 3;
    // Each step is one whole frame, since a key event takes effect when the next frame begins.
    const auto step = [&] { frame([&] { toggle_palette_on_key(app); }); };
    key(ImGuiKey_K, true);
    step();
    key(ImGuiKey_K, false);
    step();
    EXPECT_FALSE(app.command_palette.palette_open);

    key(ImGuiMod_Ctrl, true);
    key(ImGuiKey_K, true);
    step();
    EXPECT_TRUE(app.command_palette.palette_open);
    EXPECT_EQ(app.command_palette.palette_query, "");
    EXPECT_EQ(app.command_palette.palette_row, 0u);
    step();  // held, not pressed again
    EXPECT_TRUE(app.command_palette.palette_open);
    // The step asks for key presses without repeat, so K has to come up before it can count again.
    // Ctrl may stay down in between.
    key(ImGuiKey_K, false);
    step();
    key(ImGuiKey_K, true);
    step();
    EXPECT_FALSE(app.command_palette.palette_open);
    key(ImGuiKey_K, false);
    key(ImGuiMod_Ctrl, false);
    step();
}

TEST_F(Keys, EscapeGoesHomeOnlyWhenNothingAboveThePageTakesIt) {
    struct Case {
        const char* what;
        Page page;
        bool palette, shot, card;
        Page after;
        std::size_t shots = 1;  // in the list the open shot points into
    };
    const Case cases[] = {
        {"nothing open", Page::Garage, false, false, false, Page::Home},
        {"the palette", Page::Garage, true, false, false, Page::Garage},
        {"the after-drive card", Page::Drive, false, false, true, Page::Drive},
        {"a shot shown full size", Page::Library, false, true, false, Page::Library},
        {"a stale shot on another page", Page::Records, false, true, false, Page::Home},
        {"a shot a reread took from the list", Page::Library, false, true, false, Page::Home, 0},
    };
    for (const Case& c : cases) {
        App app;
        app.page = c.page;
        app.command_palette.palette_open = c.palette;
        // The open shot is index 0. With a list of one it is on show and holds Escape; with an
        // empty list it points at nothing, and Escape goes to the page again.
        if (c.shot) {
            app.library.open_shot = 0;
            app.library.media = MediaLists{"docs", std::vector<ac::MediaFile>(c.shots), {}, 0, 0, 0};
        }
        if (c.card) app.debrief = Debrief{};
        key(ImGuiKey_Escape, true);
        frame([&] { escape_goes_home(app); });
        // The cases share one ImGui context although each has its own App. Without a frame that
        // sees the release, the next case's Escape would count as held and not as pressed.
        key(ImGuiKey_Escape, false);
        frame([] {});
        EXPECT_EQ(app.page, c.after) << c.what;
    }
}

TEST(PageEntrance, RunsFor028SecondsAndRestartsAtASecondChange) {
    App app;
    bool moving = false;
    app.page = Page::Drive;
    // The page differs from previous_page, so this call itself sets the start to 10.0 and finds no
    // progress yet.
    EXPECT_FLOAT_EQ(page_entrance(app, 10.0, moving), 0.0f);
    EXPECT_TRUE(moving);
    // 0.14 of 0.28 seconds is halfway, and 1 - 0.5^3 is 0.875.
    EXPECT_NEAR(page_entrance(app, 10.14, moving), 1 - 0.125f, 1e-4);
    app.page = Page::Garage;
    // The first entrance would have lasted until 10.28. The change cuts it short and starts again
    // from 0, to end at 10.48.
    EXPECT_FLOAT_EQ(page_entrance(app, 10.2, moving), 0.0f);
    EXPECT_EQ(app.previous_page, Page::Garage);
    EXPECT_FLOAT_EQ(page_entrance(app, 10.48, moving), 1.0f);
    EXPECT_FALSE(moving);
}

class Toast : public kit::WidgetGui {};

TEST_F(Toast, ShowsSixSecondsFadingOutAtTheEndThenGoes) {
    EXPECT_FLOAT_EQ(toast_look(0).alpha, 0.0f);
    EXPECT_FLOAT_EQ(toast_look(0.3).alpha, 1.0f);
    // The fade runs from 5.4 to 6 seconds, so 5.7 is its middle.
    EXPECT_NEAR(toast_look(5.7).alpha, 0.5f, 1e-4);
    std::optional<Notice> notice = Notice{"The launcher stopped unexpectedly last time", 0};
    // Frames come while it moves; in between, one when the fade begins.
    std::optional<double> next;
    frame([&] { next = draw_notice_toast(notice, 0.1, {800, 600}); });
    EXPECT_EQ(next, 0.0);
    frame([&] { next = draw_notice_toast(notice, 2.4, {800, 600}); });
    ASSERT_TRUE(next);
    // The return value is the delay until the next frame that is needed. At 2.4 the toast stands
    // still, and 3.0 seconds remain until the fade begins at 5.4.
    EXPECT_NEAR(*next, 3.0, 1e-9);
    frame([&] { next = draw_notice_toast(notice, 5.9, {800, 600}); });
    EXPECT_EQ(next, 0.0);
    frame([&] { next = draw_notice_toast(notice, 6.01, {800, 600}); });
    EXPECT_FALSE(next);
    // The toast clears the notice itself once its time is over; the caller has nothing to tidy up.
    EXPECT_FALSE(notice);
}

// ---- the game's watch ----

instance::RunningPrograms report(bool game, std::optional<std::uint32_t> engineer = std::nullopt) {
    return {true, game, engineer};
}

// Feeds the watch one report at a time, at a time the test chooses. The sender is kept as a member
// so that the channel stays open between reports. The App points at os, which is declared first
// and therefore destroyed after it.
struct Watch {
    platform::FakeOs os;
    Sender<instance::RunningPrograms> reports;
    App app;

    Watch() {
        auto [tx, rx] = channel<instance::RunningPrograms>();
        reports = std::move(tx);
        app.process_watch.reports = std::move(rx);
        app.os = &os;
    }
    void see(instance::RunningPrograms r, double now) {
        reports.send(r);
        watch_game_and_engineer(app, now);
    }
    // The process ids that were asked to close, in the order the fake lists them, so a test can
    // compare the exact set.
    std::vector<std::uint32_t> closed() const {
        std::vector<std::uint32_t> pids;
        for (const auto& c : os.close_requests())
            pids.push_back(c.pid);
        return pids;
    }
};

// Leaves the other fields at their defaults. The tests count on close_with_game being on unless
// they turn it off.
kept::Companion kept_companion(std::string name, std::string path) {
    kept::Companion c;
    c.name = std::move(name);
    c.path = std::move(path);
    return c;
}

TEST(GameWatch, TakingReportsKeepsTheStateBeforeTheLastChange) {
    auto [tx, rx] = channel<instance::RunningPrograms>();
    instance::ProcessWatch watch;
    watch.reports = std::move(rx);
    int changes = 0;
    // The callback runs once for each change found while the queue is emptied, which is how a
    // change that is undone within the same call can still be counted.
    auto take = [&] { return take_reports(watch, [&] { ++changes; }); };
    ReportIntake intake = take();
    EXPECT_FALSE(intake.taken);
    EXPECT_FALSE(intake.changed);

    const instance::RunningPrograms idle = report(false);
    const instance::RunningPrograms driving = report(true);
    tx.send(idle);
    intake = take();
    EXPECT_TRUE(intake.taken && intake.changed);
    EXPECT_EQ(watch.latest, idle);
    // The first report counts as a change although nothing came before it, so previous stays
    // empty.
    EXPECT_EQ(watch.previous, std::nullopt);
    // Five reports queued while no frame was drawn: game up, then down again, each change seen in turn.
    for (const auto& r : {idle, driving, driving, idle, idle})
        tx.send(r);
    changes = 0;
    intake = take();
    EXPECT_TRUE(intake.taken && intake.changed);
    // The first of the five repeats the state already known, so the changes are up and down again:
    // two. A look at the last report alone would have found none.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(watch.latest, idle);
    EXPECT_EQ(watch.previous, driving);
    // An unchanged report is taken but changes nothing.
    tx.send(idle);
    intake = take();
    EXPECT_TRUE(intake.taken);
    EXPECT_FALSE(intake.changed);
    EXPECT_EQ(changes, 2);
    // A repeated report leaves previous alone. Were idle copied into it here, the state before the
    // last change would be lost.
    EXPECT_EQ(watch.previous, driving);
}

TEST(GameWatch, TheFirstReportIsNeverAClose) {
    Watch w;
    w.app.current_drive = DriveRecord{};
    // With no earlier report to compare with, a game that is not running has not just closed, even
    // though a drive is on record.
    w.see(report(false), 1);
    EXPECT_FALSE(w.app.debrief);
    EXPECT_FALSE(w.app.notice);
}

TEST(GameWatch, UpThenClosedGreetsThenClosesWhatTheSettingsSayAndOpensTheCard) {
    Watch w;
    w.app.engineer_path = "C:/Tools/Lapwise/Lapwise.exe";
    w.app.kept.close_engineer_on_exit = true;
    const kept::Companion hud = kept_companion("HUD", "C:/hud/hud.exe");
    kept::Companion keep = kept_companion("Radio", "C:/radio/radio.exe");
    keep.close_with_game = false;
    // The engineer's file name in other letter case and another folder. It is treated as the
    // engineer, so the engineer setting decides about it and not the companion's own.
    const kept::Companion engineer_too = kept_companion("Lapwise", "D:/other/LAPWISE.EXE");
    w.app.kept.companions = {hud, keep, engineer_too};
    // Two entries go beyond the plain case: Removed is no longer among the kept companions, and
    // HUD is recorded twice with different ids.
    w.app.started_companions = {{"HUD", 41, hud.path},
                                {"Radio", 42, keep.path},
                                {"Lapwise", 43, engineer_too.path},
                                {"Removed", 44, "C:/old/old.exe"},
                                {"HUD", 45, hud.path}};  // its id now belongs to another program
    w.os.set_processes({{40, "Lapwise.exe", ""},
                        {41, "hud.exe", ""},
                        {42, "radio.exe", ""},
                        {43, "Lapwise.exe", ""},
                        {44, "old.exe", ""},
                        {45, "notepad.exe", ""}});
    w.app.engineer_started_with_drive = true;
    w.app.start_pending_since = 100;
    DriveRecord drive;
    drive.car_id = "abarth500";
    drive.car_name = "Abarth 500";
    drive.circuit_name = "Magione";
    w.app.current_drive = drive;
    w.app.page = Page::Drive;

    // The engineer is already up in the first report, before the game. The next two reports bring
    // the game up and take it down, and the checks follow each in turn.
    w.see(report(false, 40), 101);
    w.see(report(true, 40), 110);
    EXPECT_FALSE(w.app.start_pending_since);
    EXPECT_EQ(w.app.notice, (Notice{std::string(k_game_up), 110}));

    w.see(report(false, 40), 900);
    // 40 is the engineer, 41 the HUD, 43 the companion that counts as the engineer, and 44 the one
    // since removed from the settings. 42 stays because its close_with_game is off, and 45 because
    // it now runs as notepad.exe, not as the recorded hud.exe.
    EXPECT_EQ(w.closed(), (std::vector<std::uint32_t>{40, 41, 43, 44}));
    EXPECT_EQ(w.app.notice, (Notice{"Assetto Corsa closed, and the engineer with it", 900}));
    EXPECT_FALSE(w.app.engineer_started_with_drive);
    // Entries that were closed leave the list, and so does the one whose id passed to another
    // program. Radio was left running and stays recorded.
    ASSERT_EQ(w.app.started_companions.size(), 1u);
    EXPECT_EQ(w.app.started_companions[0].name, "Radio");
    ASSERT_TRUE(w.app.debrief);
    EXPECT_EQ(w.app.debrief->engineer_state, EngineerState::Ran);
    EXPECT_EQ(w.app.debrief->car_name, "Abarth 500");
    EXPECT_TRUE(w.app.debrief->waiting) << "no notes yet: the card waits for them";
    EXPECT_EQ(w.app.page, Page::Home);
    // The record has been turned into the card, so it must not be there for a later close to use
    // again.
    EXPECT_FALSE(w.app.current_drive);
}

TEST(GameWatch, TheEngineerIsKeptWithoutTheSettingAndItsCompanionTwinToo) {
    Watch w;
    w.app.engineer_path = "C:/Tools/Lapwise/Lapwise.exe";
    const kept::Companion twin = kept_companion("Lapwise", "D:/other/lapwise.exe");
    w.app.kept.companions = {twin};
    w.app.started_companions = {{"Lapwise", 43, twin.path}};
    w.os.set_processes({{40, "Lapwise.exe", ""}, {43, "lapwise.exe", ""}});
    w.app.engineer_started_with_drive = true;
    w.see(report(true, 40), 1);
    // The setting to close the engineer is off here. That protects process 43 as well, although a
    // companion is otherwise closed with the game by default.
    w.see(report(false, 40), 2);
    EXPECT_TRUE(w.closed().empty());
    EXPECT_EQ(w.app.notice->text, "Assetto Corsa closed");
    EXPECT_EQ(w.app.started_companions.size(), 1u);
    EXPECT_FALSE(w.app.debrief) << "a joined server leaves no drive record";
}

TEST(GameWatch, AnEngineerThatWillNotCloseIsNamedInTheNotice) {
    Watch w;
    w.app.engineer_path = "/opt/lapwise/lapwise.exe";
    w.app.kept.close_engineer_on_exit = true;
    w.app.engineer_started_with_drive = true;
    w.os.set_processes({{40, "lapwise.exe", ""}});
    w.os.fail_closes("it is busy");
    w.see(report(true, 40), 1);
    w.see(report(false, 40), 2);
    // rfind with position 0 matches at the very start or not at all, which makes this a prefix
    // test. The reason that follows is left uncompared.
    EXPECT_EQ(w.app.notice->text.rfind("Assetto Corsa closed; the engineer did not: ", 0), 0u);
}

TEST(GameWatch, TheStartLimitEndsAnUnchangingWaitAfter90Seconds) {
    Watch w;
    w.app.start_pending_since = 10;
    // The reports are all alike, so the limit has to be checked on every step and not just when
    // something changes. The last pass, at 100, is exactly 90 seconds after the start and still
    // waits; 100.5 is over the limit.
    for (double t = 10; t <= 100; t += 2) {
        w.see(report(false), t);
        ASSERT_FALSE(w.app.launch_message) << "at " << t;
    }
    w.see(report(false), 100.5);
    EXPECT_EQ(w.app.launch_message, std::string(k_game_not_up));
    EXPECT_FALSE(w.app.start_pending_since);
}

TEST(GameWatch, TheCardOfAnEngineerThatDidNotRunDoesNotWait) {
    Watch w;
    w.app.engineer_path = "/opt/lapwise/lapwise.exe";
    w.app.current_drive = DriveRecord{};
    w.see(report(true), 1);
    w.see(report(false), 2);
    ASSERT_TRUE(w.app.debrief);
    // The path is known but no report showed a process, so the state is NotRunning and there are
    // no notes to wait for. The second half leaves the path out as well, which gives NotFound.
    EXPECT_EQ(w.app.debrief->engineer_state, EngineerState::NotRunning);
    EXPECT_FALSE(w.app.debrief->waiting);

    Watch none;
    none.app.current_drive = DriveRecord{};
    none.see(report(true), 1);
    none.see(report(false), 2);
    EXPECT_EQ(none.app.debrief->engineer_state, EngineerState::NotFound);
}

TEST(GameWatch, TheCardStopsWaiting30SecondsAfterTheCloseThoughItPolledEvery2) {
    Watch w;
    w.app.engineer_path = "/opt/lapwise/lapwise.exe";
    w.app.current_drive = DriveRecord{};
    w.see(report(true, 7), 1);
    w.see(report(false, 7), 100);
    // Polls twice a second up to 129.5. The polls must not move the limit, which stays at the
    // close plus 30 seconds, 130.
    for (double t = 100; t < 130; t += 0.5) {
        poll_engineer_notes(w.app, t);
        ASSERT_TRUE(w.app.debrief->waiting) << "at " << t;
    }
    EXPECT_DOUBLE_EQ(w.app.debrief->give_up_at, 130);
    // The limit itself is already too late: the wait ends at 130 and not after it.
    poll_engineer_notes(w.app, 130);
    EXPECT_FALSE(w.app.debrief->waiting);
}

// A machine whose game runs for the watcher's first three looks and is gone for the rest.
class BriefGameOs final : public platform::FakeOs {
  public:
    std::vector<platform::ProcessInfo> processes() const override {
        // Takes the count before raising it, so looks 0, 1 and 2 report the game and look 3 is the
        // first without it.
        const int look = looks++;
        if (look < 3) return {{7, "acs.exe", ""}, {8, "hud.exe", ""}};
        return {{8, "hud.exe", ""}};
    }
    // Raised on the watcher's thread while the test's thread reads it, hence atomic; mutable
    // because processes() is const.
    mutable std::atomic<int> looks{0};
};

TEST(GameWatch, AGameThatCameAndWentWhileNoFrameWasDrawnIsStillSeenToClose) {
    BriefGameOs os;
    ManualClock clock;
    App app;
    app.os = &os;
    const kept::Companion hud = kept_companion("HUD", "/opt/hud/hud.exe");
    app.kept.companions = {hud};
    app.started_companions = {{"HUD", 8, hud.path}};
    app.current_drive = DriveRecord{};
    app.start_pending_since = 0;
    auto [tx, rx] = channel<instance::RunningPrograms>();
    app.process_watch.reports = std::move(rx);
    // Stands for a first report already taken in. Without it the watch would have no earlier state
    // for the queued reports.
    app.process_watch.latest = instance::RunningPrograms{};
    {
        // Twelve looks while the window is minimised: nothing takes the reports.
        auto slot = std::make_shared<instance::EngineerNameSlot>();
        // The jthread asks its thread to stop and joins it when the block ends, so nothing is
        // being sent any more when the frame step runs. The sender was moved into the lambda and
        // is gone by then; the reports already sent must still be readable.
        std::jthread watcher([&, tx = std::move(tx)](std::stop_token stop) {
            instance::watch_processes(os, tx, slot, {}, clock, instance::k_watch_period, std::move(stop));
        });
        // Twelve looks are three with the game and nine without, enough for both its start and its
        // end to be seen.
        while (os.looks < 12)
            std::this_thread::yield();
    }
    watch_game_and_engineer(app, 30);
    // The start and the close are handled in one call, and the later notice replaces the greeting.
    EXPECT_EQ(app.notice, (Notice{"Assetto Corsa closed", 30}));
    EXPECT_FALSE(app.start_pending_since) << "the game was seen to come up";
    EXPECT_FALSE(app.launch_message);
    EXPECT_TRUE(app.debrief);
    EXPECT_EQ(os.close_requests().size(), 1u) << "the companion went with the game";
}

// ---- the engineer card ----

TEST(EngineerCard, ShowsOnlyForALeftOverEngineer) {
    App app;
    EXPECT_FALSE(engineer_card_shown(app)) << "no report yet";
    app.process_watch.latest = report(false, 9);
    EXPECT_TRUE(engineer_card_shown(app));
    // From here on one condition at a time is broken and then restored, so each refusal has a
    // single cause.
    app.start_pending_since = 3;
    EXPECT_FALSE(engineer_card_shown(app)) << "a start is pending";
    app.start_pending_since.reset();
    app.engineer_started_with_drive = true;
    EXPECT_FALSE(engineer_card_shown(app)) << "started for the drive under way";
    app.engineer_started_with_drive = false;
    app.process_watch.latest = report(true, 9);
    EXPECT_FALSE(engineer_card_shown(app)) << "the game is running";
    app.process_watch.latest = report(false, 9);
    app.left_over_card_dismissed = true;
    EXPECT_FALSE(engineer_card_shown(app)) << "dismissed for the run";

    EXPECT_FLOAT_EQ(engineer_card_entrance(5.0, 5.0, 0.0f), 1.0f) << "motion off: at once";
    // At 0.4 seconds the delay has just run out and the slide has not moved yet; 0.32 later it is
    // complete.
    EXPECT_FLOAT_EQ(engineer_card_entrance(5.4, 5.0, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(engineer_card_entrance(5.72, 5.0, 1.0f), 1.0f);
}

class EngineerCardButtons : public kit::WidgetGui {};

TEST_F(EngineerCardButtons, CloseItAsksTheEngineerToCloseAndDismissesTheCard) {
    platform::FakeOs os;
    os.set_processes({{9, "lapwise.exe", ""}});
    App app;
    app.os = &os;
    app.engineer_path = "/opt/lapwise/lapwise.exe";
    app.process_watch.latest = report(false, 9);
    // With motion off the card stands in its final place from the first frame, so the button can
    // be found from the screen size alone. Otherwise it would start 40 points further right.
    looks({"Terminal", false, Corners::Soft, Motion::Off});
    const ImVec2 screen{800, 600};
    // "Close it" sits at (screen right - 396 + 16, screen bottom - 128 + 64), 150 x 34.
    pointer(800 - 396 + 16 + 75, 600 - 128 + 64 + 17);
    frame([&] { draw_engineer_card(app, 1, screen); });
    button(true);
    frame([&] { draw_engineer_card(app, 1.1, screen); });
    button(false);
    frame([&] { draw_engineer_card(app, 1.2, screen); });
    ASSERT_EQ(os.close_requests().size(), 1u);
    EXPECT_EQ(os.close_requests()[0].pid, 9u);
    // The click counts in the frame of the release, so the notice carries that frame's time, 1.2.
    EXPECT_EQ(app.notice, (Notice{"Closed the engineer", 1.2}));
    EXPECT_TRUE(app.left_over_card_dismissed);
}

// ---- the workers' answers ----

TEST(Intake, ChannelsThatEndWithoutAWordBecomeTheirFixedTexts) {
    DroppedContent dropped;
    dropped.items.resize(3);
    {
        auto [tx, rx] = channel<InstallAnswer>();
        // The sender ends with this block, so the channel closes without an answer, as when a
        // worker dies.
        dropped.items[0].state = InstallCopying{std::move(rx)};
    }
    auto [tx, rx] = channel<InstallAnswer>();
    dropped.items[1].state = InstallCopying{std::move(rx)};
    auto [tx2, rx2] = channel<InstallAnswer>();
    dropped.items[2].state = InstallCopying{std::move(rx2)};
    take_install_answers(dropped);
    EXPECT_EQ(std::get<InstallCopyFailed>(dropped.items[0].state).text, k_copy_stopped);
    // This sender is still alive and merely silent, which must not be taken for a copy that
    // stopped.
    EXPECT_TRUE(std::holds_alternative<InstallCopying>(dropped.items[1].state));
    tx.send(std::string("/games/ac/content/cars/x"));
    take_install_answers(dropped);
    EXPECT_EQ(std::get<InstallInstalled>(dropped.items[1].state).text, "/games/ac/content/cars/x");
    EXPECT_FALSE(look_again_after_install_due(dropped)) << "another copy still runs";
    tx2.send(fail("/games/ac/content/cars/y: No space left on device"));
    take_install_answers(dropped);
    EXPECT_TRUE(look_again_after_install_due(dropped));

    // The look-again keeps the failure on show.
    App app;
    app.dropped = std::move(dropped);
    app.dropped.not_recognised.push_back("/tmp/notes");
    look_at_content_again(app);
    // The installed item leaves the list and the two failures stay, so the third item now has
    // index 1.
    ASSERT_EQ(app.dropped.items.size(), 2u);
    EXPECT_EQ(std::get<InstallCopyFailed>(app.dropped.items[1].state).text,
              "/games/ac/content/cars/y: No space left on device");
    EXPECT_TRUE(app.dropped.not_recognised.empty());
    // Looking again settles the matter; otherwise it would be due in each following frame.
    EXPECT_FALSE(look_again_after_install_due(app.dropped));
}

TEST(Intake, PatchBuildsTakeTheirAnswers) {
    PatchBuilds builds;
    {
        auto [ftx, frx] = channel<ac::PatchFetchOutcome>();
        builds.state = PatchFetching{"0.2.5", std::move(frx), nullptr};
    }
    poll_patch_builds(builds);
    EXPECT_EQ(builds.last_press, k_download_stopped);
    EXPECT_FALSE(builds.patch_touched) << "a fetch that said nothing changed nothing";
    EXPECT_TRUE(std::holds_alternative<PatchIdle>(builds.state));

    auto [ftx, frx] = channel<ac::PatchFetchOutcome>();
    builds.state = PatchFetching{"0.2.5", std::move(frx), nullptr};
    poll_patch_builds(builds);
    EXPECT_TRUE(std::holds_alternative<PatchFetching>(builds.state)) << "nothing yet";
    ftx.send(
        {"what arrived from x: it is 19 bytes, which is a page and not sixty megabytes of patch", false});
    poll_patch_builds(builds);
    EXPECT_TRUE(builds.patch_touched) << "a failed fetch still has the game folder looked at";
    EXPECT_TRUE(builds.last_press->starts_with("what arrived from x"));

    {
        auto [ltx, lrx] = channel<PatchListAnswer>();
        builds.state = PatchAsking{std::move(lrx)};
    }
    poll_patch_builds(builds);
    // A list request that dies shows its text in the state. The fetch that died above went back to
    // PatchIdle and left its text in last_press.
    EXPECT_EQ(std::get<PatchFailed>(builds.state).text, k_list_stopped);

    auto [ltx, lrx] = channel<PatchListAnswer>();
    builds.state = PatchAsking{std::move(lrx)};
    ltx.send(PatchVersions{{"0.1.0", "0.2.0"}, std::nullopt});
    poll_patch_builds(builds);
    EXPECT_EQ(std::get<PatchOffered>(builds.state).versions.versions.size(), 2u);
    // The answer recommends no build, so the last in the list is preselected.
    EXPECT_EQ(builds.chosen, "0.2.0");
    EXPECT_TRUE(builds.last_press) << "the last press outlives a new list";
}

TEST(Intake, TheSuggestedBuildIsTheRecommendedElseTheLast) {
    EXPECT_EQ(suggested_build({{"0.1.0", "0.2.0"}, std::nullopt}), "0.2.0");
    EXPECT_EQ(suggested_build({{"0.1.0", "0.2.0"}, "0.1.0"}), "0.1.0");
    // An empty list has no last entry to fall back on, so nothing is suggested.
    EXPECT_EQ(suggested_build({}), std::nullopt);
}

TEST(Intake, CompanionAnswersOfOneFrameAreAllTakenAndTheLastIsShown) {
    App app;
    auto [tx, rx] = channel<instance::CompanionStarted>();
    app.companion_starts = std::move(rx);
    tx.send({"HUD", "/hud", std::uint32_t{12}});
    // The third member holds either a process id or the reason for a failure, and decides which
    // way the answer goes.
    tx.send({"Radio", "/radio", std::string("no such file")});
    take_companion_starts(app, 4);
    // There is room for one notice, so the later answer replaces the earlier one. Radio has no
    // process id and is not recorded: the list names programs that can be closed with the game.
    EXPECT_EQ(app.notice, (Notice{"Radio did not start \u2014 no such file", 4}));
    ASSERT_EQ(app.started_companions.size(), 1u);
    EXPECT_EQ(app.started_companions[0], (StartedCompanion{"HUD", 12, "/hud"}));
}

TEST(Intake, TheEngineerNameGoesIntoTheWatchersSlotEveryFrame) {
    instance::EngineerNameSlot slot;
    std::optional<std::string> path, version;
    auto [tx, rx] = channel<updater::FoundEngineer>();
    take_engineer_search(rx, path, version, slot);
    EXPECT_EQ(slot.get(), std::nullopt);
    tx.send({"/opt/lapwise/Lapwise.exe", "1.2"});
    take_engineer_search(rx, path, version, slot);
    // The slot gets the file name without its folder, the form in which the process lists in these
    // tests name a program.
    EXPECT_EQ(slot.get(), "Lapwise.exe");
    EXPECT_EQ(version, "1.2");
    take_engineer_search(rx, path, version, slot);  // the answer stays once the search has ended
    EXPECT_EQ(path, "/opt/lapwise/Lapwise.exe");
    // The last part of this path names no program. The slot is written from the path on each call,
    // so the old name is cleared and does not linger.
    path = "/opt/lapwise/..";
    take_engineer_search(rx, path, version, slot);
    EXPECT_EQ(slot.get(), std::nullopt);
}

}  // namespace
}  // namespace vd::app
