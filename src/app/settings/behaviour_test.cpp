/*
 * Tests the engineer path field and the switch that lets updates install by themselves. The field
 * is tested through its text functions alone, against a temp folder that holds one real file. The
 * switch is tested by drawing frames and pressing where the last drawn layout puts it, so a frame
 * has to be drawn before each press. Both the outcome of the frame and the stored setting are
 * checked.
 */
#include "app/settings/behaviour.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"
#include "platform/paths.h"
#include "support/widget_test_gui.h"

namespace vd::settings {
namespace {

TEST(EngineerField, StoresWhatIsTypedAndWarnsOfAnythingButAFile) {
    platform::FakeOs os;
    platform::TempFolder home;
    ASSERT_TRUE(platform::write_file(home / "engineer", "x"));
    kept::Settings kept;
    // A path is stored beforehand, so the blank text below has something to remove.
    kept.engineer_at = "/old/engineer";

    take_engineer_text(kept, "   ", os);
    EXPECT_FALSE(kept.engineer_at) << "an emptied field stores no path";
    EXPECT_FALSE(engineer_path_warning("   ", os));

    take_engineer_text(kept, " " + (home / "engineer") + " ", os);
    EXPECT_EQ(kept.engineer_at, home / "engineer");
    EXPECT_FALSE(engineer_path_warning(home / "engineer", os));

    EXPECT_EQ(engineer_path_warning(home.path(), os), home.path() + " is not a file");
    EXPECT_EQ(engineer_path_warning(home / "gone", os), (home / "gone") + " is not a file");
}

class BehaviourView : public kit::WidgetGui {
  protected:
    SettingsOutcome draw() {
        SettingsOutcome outcome;
        frame([&] {
            ImGui::SetCursorScreenPos({10, 10});
            draw_behaviour(kept, text, {path, version}, os, outcome, &layout);
        });
        return outcome;
    }
    // Presses the "Install it by itself" switch; the outcome of the frame it flips in.
    SettingsOutcome press_install_switch() {
        pointer(layout.install_switch_x + 20, layout.install_switch_y + 11);
        draw();
        button(true);
        SettingsOutcome pressed = draw();
        button(false);
        const SettingsOutcome released = draw();
        // The change may be reported in the frame of the press or in that of the release, so the
        // two flags are joined and either one counts.
        pressed.settings_changed |= released.settings_changed;
        return pressed;
    }

    kept::Settings kept;
    std::string text;
    std::optional<std::string> path, version;
    platform::FakeOs os;
    BehaviourLayout layout;
};

TEST_F(BehaviourView, InstallingByItselfIsHeldWhileChecksAreOffAndKeepsItsValue) {
    kept.check_for_updates = false;
    kept.update_by_itself = true;
    EXPECT_FALSE(draw().settings_changed) << "nothing changed, nothing to write";
    EXPECT_FALSE(press_install_switch().settings_changed);
    EXPECT_TRUE(kept.update_by_itself);

    kept.check_for_updates = true;
    // Draws once with the checks on, so the press below meets the switch as it now stands and not
    // the held one.
    draw();
    EXPECT_TRUE(press_install_switch().settings_changed);
    EXPECT_FALSE(kept.update_by_itself);
}

}  // namespace
}  // namespace vd::settings
