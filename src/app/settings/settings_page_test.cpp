/*
 * Draws whole SETTINGS frames against a fake OS and a temporary data folder, then reads the
 * results from the App, the settings file and the looks in force. The fixture starts with a
 * catalogue already in the scan slot, so the game folder is known from the first draw. A machine
 * check is noticed through a marker planted in the check's slot: a new check replaces it, an idle
 * frame leaves it.
 */
#include "app/settings/settings_page.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "app/app.h"
#include "kept/settings.h"
#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"
#include "platform/paths.h"
#include "support/app_world.h"
#include "support/widget_test_gui.h"

namespace vd::app {
namespace {

std::shared_ptr<const ac::Catalogue> catalogue_at(std::optional<std::string> folder) {
    auto c = std::make_shared<ac::Catalogue>();
    c->game_folder = std::move(folder);
    return c;
}

class SettingsFrame : public kit::WidgetGui {
  protected:
    SettingsFrame() {
        app.os = &lasting_fake_os();
        app.data_folder = data.path();
        app.page = Page::Settings;
        app.scan = catalogue_at("/games/ac");
    }
    void draw() {
        frame([&] { draw_settings_frame(app, gui, {{0, 0}, {800, 600}}); });
    }
    // A marker answer in the check's slot: it stays while no check starts.
    void mark_slot() {
        ac::MachineFacts marked;
        marked.race_ini = "marked";
        app.machine_check.slot = marked;
    }
    // A slot holding something other than facts, such as a check still waiting for its answer,
    // counts as unmarked, so no test has to wait for a check to finish.
    bool slot_marked() const {
        const auto* facts = std::get_if<ac::MachineFacts>(&app.machine_check.slot);
        return facts && facts->race_ini == "marked";
    }
    bool settings_written() const {
        return platform::file_kind(data / kept::k_settings_file) == platform::FileKind::File;
    }

    // Declared before the App, so it is destroyed after it.
    platform::TempFolder data;
    App app;
    chrome::Gui gui{nullptr};
};

// After the page opens two draws are needed, since the first starts no check. A game start or
// another folder while the page stays open takes one draw.
TEST_F(SettingsFrame, TheMachineIsCheckedFromTheSecondFrameAndAgainWhenOpenedOrTheGameStartsOrStops) {
    draw();
    EXPECT_FALSE(app.machine_check.checked_game_folder) << "the page's first frame";
    draw();
    ASSERT_TRUE(app.machine_check.checked_game_folder);
    EXPECT_EQ(*app.machine_check.checked_game_folder, "/games/ac");
    mark_slot();
    draw();
    EXPECT_TRUE(slot_marked()) << "the same folder is not checked again";

    // Away and back: looked at again, so nothing shown is from before a drive.
    frame([] {});
    draw();
    draw();
    EXPECT_FALSE(slot_marked());

    // The game starts while the page is open: looked at again.
    mark_slot();
    draw();
    EXPECT_TRUE(slot_marked());
    app.process_watch.latest = instance::RunningPrograms{true, true, std::nullopt};
    draw();
    EXPECT_FALSE(slot_marked());

    app.scan = catalogue_at("/games/other");
    draw();
    EXPECT_FALSE(slot_marked());
    EXPECT_EQ(*app.machine_check.checked_game_folder, "/games/other");

    mark_slot();
    settings::SettingsOutcome again;
    again.recheck_machine = true;
    // No folder is passed: afterwards the outer optional says a check was made, and the empty
    // inner one that it had no game folder.
    finish_settings_frame(app, gui, again, std::nullopt, {});
    EXPECT_FALSE(slot_marked());
    EXPECT_EQ(*app.machine_check.checked_game_folder, std::nullopt);
}

TEST_F(SettingsFrame, LooksAreSavedOnlyWhenChangedAndTheZoomIsClamped) {
    finish_settings_frame(app, gui, {}, std::nullopt, {});
    EXPECT_FALSE(settings_written());
    EXPECT_FLOAT_EQ(gui.zoom(), 1.0f);

    // Only the zoom in force is clamped: 2.0 is asked for and the GUI gets 1.6.
    app.kept.zoom = 2.0f;
    app.kept.palette = "Paper";
    settings::SettingsOutcome changed;
    changed.looks_changed = true;
    finish_settings_frame(app, gui, changed, std::nullopt, {});
    EXPECT_FLOAT_EQ(gui.zoom(), 1.6f);
    EXPECT_EQ(kit::current_looks().palette, "Paper");
    const kept::Settings saved = kept::load_settings(data.path());
    EXPECT_FLOAT_EQ(saved.zoom, 2.0f) << "the file keeps what was set";
    EXPECT_EQ(saved.palette, "Paper");
}

TEST_F(SettingsFrame, AViewThePageCannotShowShowsGame) {
    // 9 lies past the six views. The draw writes the replacement back into the page's state, not
    // just onto the screen.
    app.settings_page.view = static_cast<settings::SettingsView>(9);
    draw();
    EXPECT_EQ(app.settings_page.view, settings::SettingsView::Game);
}

}  // namespace
}  // namespace vd::app
