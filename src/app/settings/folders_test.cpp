/*
 * Tests saving, clearing and browsing the game's folders on a fake machine whose folders all lie
 * in a temp folder. The button tests call the functions directly, then compare three places that
 * must agree: the form's text, the folders in force and the configuration read back from the disk.
 * The view test draws frames, because a browsed folder reaches its field only through drawing.
 */
#include "app/settings/folders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "kept/shared_config.h"
#include "platform/fake/eventually.h"
#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"
#include "platform/paths.h"
#include "support/widget_test_gui.h"

namespace vd::settings {
namespace {

// A machine whose per-user folders are in a temp folder, so config.json starts absent.
struct Machine {
    platform::TempFolder home;
    platform::FakeOs os;
    // Both folders start out set, so a test can tell a folder that was unset from one that was
    // never touched.
    std::optional<std::string> install = "/before/game";
    std::optional<std::string> documents = "/before/documents";
    FolderForm form;

    Machine() {
        os.set_known_folder(platform::KnownFolder::RoamingData, home / "roaming");
        os.set_known_folder(platform::KnownFolder::LocalData, home / "local");
        os.set_known_folder(platform::KnownFolder::Documents, home / "Documents");
        // EXPECT and not ASSERT, because a failed ASSERT returns from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(platform::create_folders(home / "Documents"));
        // Off Windows the game runs under Proton and reads its prefix's Documents folder.
        os.set_steam_folder(home.make_folder("steam"));
        // The prefix's folder is made on every platform, though default_documents picks it only
        // off Windows.
        EXPECT_TRUE(platform::create_folders(prefix_documents()));
    }
    // The Documents folder the game reads when none is set.
    std::string default_documents() const {
#ifdef _WIN32
        return home / "Documents";
#else
        return prefix_documents();
#endif
    }
    std::string prefix_documents() const {
        return home / "steam/steamapps/compatdata/244210/pfx/drive_c/users/steamuser/Documents";
    }
    // The returned references are bound to this machine's members, so a press given the temporary
    // still changes `install` and `documents` here.
    GameFolders folders() { return {install, documents}; }
    // Loads the file anew at each call, so the checks see what was written and not what is in
    // memory.
    kept::AppConfig saved() const { return kept::load_shared_config(os).value(); }
};

TEST(FolderButtons, SaveWritesTheTrimmedFoldersAndBlanksAsEmptyPaths) {
    Machine m;
    m.form.install_text = "  /games/ac \t";
    m.form.documents_text = "";
    EXPECT_TRUE(save_and_look_again(m.form, m.folders(), m.os));
    EXPECT_EQ(m.install, "/games/ac");
    // A blank field is no folder in memory but an empty string in the file, so both forms are
    // checked.
    EXPECT_FALSE(m.documents);
    EXPECT_EQ(m.saved().ac_install_path, "/games/ac");
    EXPECT_EQ(m.saved().ac_documents_path, "");
    EXPECT_EQ(m.form.last_press, "saved \u2014 the game's folders were read again");

    // Spaces alone count as blank too, and replace the path saved just before.
    m.form.install_text = " ";
    EXPECT_TRUE(save_and_look_again(m.form, m.folders(), m.os));
    EXPECT_EQ(m.saved().ac_install_path, "");
    EXPECT_FALSE(m.install);

    // Both fields are filled again, so the clearing below has something to empty.
    m.form.install_text = "/games/ac";
    m.form.documents_text = "/docs";
    EXPECT_TRUE(clear_both(m.form, m.folders(), m.os));
    EXPECT_EQ(m.form.install_text, "");
    EXPECT_EQ(m.form.documents_text, "");
    EXPECT_FALSE(m.install);
    EXPECT_EQ(m.saved().ac_documents_path, "");
    EXPECT_EQ(m.form.last_press, "cleared \u2014 both are found again");
}

TEST(FolderButtons, AnUnsavableConfigurationIsSaidAndTheNewFoldersStayForThisRun) {
    Machine m;
    ASSERT_TRUE(platform::create_folders(kept::shared_config_path(m.os)));  // a folder where the file goes
    m.form.install_text = "/games/ac";
    EXPECT_FALSE(save_and_look_again(m.form, m.folders(), m.os));
    ASSERT_TRUE(m.form.last_press);
    EXPECT_TRUE(m.form.last_press->starts_with("not saved: ")) << *m.form.last_press;
    // The folders are set before the save is tried, so the refused write leaves the typed one in
    // force and the blank one unset.
    EXPECT_EQ(m.install, "/games/ac");
    EXPECT_FALSE(m.documents);
}

TEST(FolderFields, AMissingDocumentsFolderWarnsWhileTheSessionGoesToTheDefault) {
    Machine m;
    const std::string missing = m.home / "nowhere";
    EXPECT_EQ(check_folder(path_from_text(missing, m.os), "Assetto Corsa"), missing + " is not a folder");
    const std::string fallback = platform::join(
        platform::join(platform::join(m.default_documents(), "Assetto Corsa"), "cfg"), "race.ini");
    // The field warns of the missing folder, yet the session file is the same as for an empty
    // field: the default is used in both cases.
    EXPECT_EQ(session_file_for(missing, m.os), fallback);
    EXPECT_EQ(session_file_for("", m.os), fallback);
}

class FoldersView : public kit::WidgetGui {
  protected:
    void draw() {
        frame([&] {
            ImGui::SetCursorScreenPos({10, 10});
            draw_folders(m.form, m.folders(), m.os, ImGui::GetTime(), outcome);
        });
    }
    Machine m;
    SettingsOutcome outcome;
};

TEST_F(FoldersView, ABrowsedFolderLandsInTheFieldClearBothEmptied) {
    // The answer is queued before the press, so the fake dialog has one to give when it opens.
    m.os.queue_dialog_answer(std::optional<std::string>("/chosen/game"));
    m.form.install_text = "/typed";
    // Presses the field's slot directly, which stands for the Browse button without having to find
    // it on the screen.
    ASSERT_TRUE(m.form.install_pick.slot.press(m.os, platform::FileDialogKind::Folder, "Choose a folder"));
    // Clears while the dialog's answer has not been taken yet. The choice comes later than the
    // clearing, so it must win over the emptied field.
    EXPECT_TRUE(clear_both(m.form, m.folders(), m.os));
    EXPECT_EQ(m.form.install_text, "");
    // The answer comes in its own time and is picked up by drawing, so frames are drawn until the
    // slot is no longer choosing.
    EXPECT_TRUE(platform::eventually([&] {
        draw();
        return !m.form.install_pick.slot.choosing();
    }));
    EXPECT_EQ(m.form.install_text, "/chosen/game");
    // The clearing above was called directly and not through its button, so nothing in the drawn
    // frames may raise the flag.
    EXPECT_FALSE(outcome.look_again) << "drawing alone looks for nothing";
}

}  // namespace
}  // namespace vd::settings
