/*
 * Checks how the record is put together from what lies on disk, using a fake machine and a
 * temporary home. Each test that needs files writes them through World first and then calls
 * new_app or prepare_app, because the files are read once, during that call. Worker results are
 * taken straight from the record's channels: no frame update runs here, so nothing else empties
 * them. The last test also changes the theme, which is shared by the whole process, and puts it
 * back.
 */
#include "app/app.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

#include "family/folders.h"
#include "kept/shared_config.h"
#include "kit/theme.h"
#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"
#include "platform/paths.h"
#include "support/app_world.h"
#include "support/test_gui.h"

namespace vd::app {
namespace {

// A machine whose per-user folders are a fresh temp folder, so the data folder starts empty.
struct World {
    platform::TempFolder home;
    // A reference and not an object of its own: new_app does not wait for the content scan, and
    // the machine must outlive it.
    platform::FakeOs& os = lasting_fake_os();
    std::string data;

    World() {
        os.set_known_folder(platform::KnownFolder::RoamingData, home / "roaming");
        os.set_known_folder(platform::KnownFolder::LocalData, home / "local");
        os.set_known_folder(platform::KnownFolder::Documents, home / "Documents");
        // Asked for after the known folders are set, so that it lands inside the temporary home.
        data = family::data_folder(os);
        // EXPECT and not ASSERT, because ASSERT returns from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(platform::create_folders(data));
    }
    // A failed ASSERT leaves only this helper; the test that called it goes on.
    void write(std::string_view name, std::string_view text) const {
        ASSERT_TRUE(platform::write_file(platform::join(data, name), text));
    }
    // Either path may be "", which writes the field as present but empty. new_app must then treat
    // it as not set.
    void share_folders(std::string game, std::string documents) const {
        kept::AppConfig config;
        config.ac_install_path = std::move(game);
        config.ac_documents_path = std::move(documents);
        // The shared file has a folder of its own, which a fresh home does not have yet.
        ASSERT_TRUE(platform::create_folders(platform::parent_folder(kept::shared_config_path(os))));
        ASSERT_TRUE(
            platform::write_file(kept::shared_config_path(os), kept::app_config_json(config).value()));
    }
};

StartupHandoff handoff_for(const std::string& data, std::optional<std::string> crash_note = std::nullopt) {
    StartupHandoff handoff;
    handoff.data_folder = data;
    handoff.crash_note = std::move(crash_note);
    return handoff;
}

TEST(App, ZoomIsClampedToWhatTheWindowCanShow) {
    struct Case {
        float stored;
        float applied;
    };
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Exact comparison is right here: the clamp returns the stored value or one of the limits,
    // without arithmetic. Both limits are listed as values that must pass unchanged.
    const Case cases[] = {{1.0f, 1.0f},  {2.0f, 1.6f},
                          {0.5f, 0.75f}, {0.75f, 0.75f},
                          {1.6f, 1.6f},  {1.15f, 1.15f},
                          {inf, 1.6f},   {-inf, 0.75f},
                          {0.0f, 0.75f}, {std::numeric_limits<float>::quiet_NaN(), 1.0f}};
    for (const Case& c : cases)
        EXPECT_EQ(clamp_zoom(c.stored), c.applied) << c.stored;
}

TEST(App, WithNothingSavedTheRecordStartsOnHomeWithTheDefaults) {
    World world;
    const App app = new_app(world.os, world.data, nullptr);
    EXPECT_EQ(app.page, Page::Home);
    EXPECT_EQ(app.previous_page, Page::Home);
    EXPECT_EQ(app.page_changed_at, 0);
    EXPECT_EQ(app.plan, kept::SessionPlan{});
    // The pending plan is present even with nothing saved; it holds the empty plan and is not
    // nullopt.
    EXPECT_EQ(app.pending_plan, kept::SessionPlan{});
    EXPECT_EQ(app.kept, kept::default_kept());
    EXPECT_EQ(app.session, session::Session{});  // no Steam user: no driver name
    EXPECT_FALSE(app.chosen_car);
    EXPECT_FALSE(app.game_folder_override);
    EXPECT_FALSE(app.documents_override);
    EXPECT_FALSE(app.notice);
    EXPECT_FALSE(app.command_palette.palette_open);
    EXPECT_TRUE(app.thumbnails);
    EXPECT_EQ(app.settings_page.folder_form.install_text, "");
    EXPECT_EQ(app.settings_page.engineer_at_text, "");
    EXPECT_FALSE(app.machine_check.checked_game_folder);  // no check yet
    // std::get throws if the slot holds anything else, so this also shows that no worker's answer
    // is being waited for.
    EXPECT_EQ(std::get<ac::MachineFacts>(app.machine_check.slot), ac::MachineFacts{});
}

TEST(App, TheSavedPlanSetsTheSessionAndWaitsForTheContentLists) {
    World world;
    world.write("velodeck.json", R"({"car": "ks_mazda_mx5_cup", "laps": 12})");
    const App app = new_app(world.os, world.data, nullptr);
    EXPECT_EQ(app.plan.car, "ks_mazda_mx5_cup");
    EXPECT_EQ(app.pending_plan, app.plan);
    EXPECT_EQ(app.session.laps, 12u);
    // The file names no minutes, so this is the default beside the 12 laps that were read.
    EXPECT_EQ(app.session.minutes, 30u);

    // Anything after the plan makes it the empty plan.
    world.write("velodeck.json", R"({"laps": 12} {"laps": 3})");
    // Neither 12 nor 3 is taken: the trailing object spoils the whole file, and the session falls
    // back to its default of 5 laps.
    EXPECT_EQ(new_app(world.os, world.data, nullptr).session.laps, 5u);
}

TEST(App, FoldersFromTheSharedConfigurationOnlyWhenSet) {
    World world;
    // Only the documents folder is given, so one test covers both the empty and the set case.
    world.share_folders("", "/home/driver/Documents/Assetto Corsa");
    world.write("velodeck-settings.json", R"({"engineer_at": "/opt/engineer/engineer"})");
    const App app = new_app(world.os, world.data, nullptr);
    EXPECT_EQ(app.game_folder_override, std::nullopt);
    EXPECT_EQ(app.documents_override, "/home/driver/Documents/Assetto Corsa");
    EXPECT_EQ(app.settings_page.folder_form.install_text, "");
    EXPECT_EQ(app.settings_page.folder_form.documents_text, "/home/driver/Documents/Assetto Corsa");
    EXPECT_EQ(app.settings_page.engineer_at_text, "/opt/engineer/engineer");
}

TEST(App, TheEngineerIsLookedForWithTheConfiguredPath) {
    World world;
    const std::string engineer = world.home / "engineer.exe";
    // The version expected below is the text between the equals sign and the semicolon in these
    // bytes.
    ASSERT_TRUE(platform::write_file(engineer, "MZ LAPW-APP-VERSION=0.9.2; rest"));
    std::string escaped;
    // A Windows path has backslashes, which JSON reads as escapes, so each is doubled: C:\a is
    // written as C:\\a.
    for (char c : engineer)
        escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    world.write("velodeck-settings.json", "{\"engineer_at\": \"" + escaped + "\"}");
    App app = new_app(world.os, world.data, nullptr);
    EXPECT_EQ(app.engineer_search.receive(), (updater::FoundEngineer{engineer, "0.9.2"}));
}

TEST(App, TheContentScanStartsWithTheSharedGameFolder) {
    World world;
    const std::string game = world.home / "game";
    ASSERT_TRUE(platform::create_folders(game));
    world.share_folders(game, "");
    App app = new_app(world.os, world.data, nullptr);
    // The variant still holds the channel even if the scan has already finished, because only
    // taking the answer out would replace it.
    auto* waiting = std::get_if<Receiver<ac::Catalogue>>(&app.scan);
    ASSERT_NE(waiting, nullptr);
    const auto catalogue = waiting->receive();
    ASSERT_TRUE(catalogue);
    EXPECT_EQ(catalogue->game_folder, game);
}

TEST(App, TheCreatorAppliesTheLooksAndZoomAndTheCrashNotice) {
    World world;
    // The zoom is above the limit on purpose: 2.0 is stored and 1.6 must reach the GUI.
    world.write("velodeck-settings.json", R"({"palette": "amber", "zoom": 2.0})");
    kit::TestGui context;
    chrome::Gui gui(std::make_shared<chrome::WindowHandle>());
    const App plain = prepare_app(gui, world.os, handoff_for(world.data));
    EXPECT_FALSE(plain.notice);
    EXPECT_EQ(gui.zoom(), 1.6f);
    EXPECT_EQ(kit::current_looks().palette, "amber");
    const auto amber = kit::theme_colour(kit::Slot::background);
    const auto clear = app_clear_color(plain);
    // The theme keeps its channels as 0 to 255 while the clear colour wants 0 to 1. The background
    // is compared with the installed theme, so a change of the amber palette does not break the
    // test.
    EXPECT_FLOAT_EQ(clear[0], amber.r / 255.0f);
    EXPECT_FLOAT_EQ(clear[1], amber.g / 255.0f);
    EXPECT_FLOAT_EQ(clear[2], amber.b / 255.0f);
    EXPECT_EQ(clear[3], 1.0f);

    // No such file is written: prepare_app only quotes the path in the notice and does not open
    // it.
    const std::string seen = platform::join(world.data, "velodeck-crash.seen.txt");
    EXPECT_EQ(prepare_app(gui, world.os, handoff_for(world.data, seen)).notice,
              (Notice{"The launcher stopped unexpectedly last time \u2014 what happened is in " + seen, 0}));
    // Without this, tests that run later in the same process would start with the amber theme.
    kit::install_theme(Looks{});
}

}  // namespace
}  // namespace vd::app
