/*
 * Takes one BrowseSlot through choosing, cancelling and failing, with answers queued in a fake
 * machine in the order the dialogs will open. The dialogs run on real worker threads, so each
 * answer is polled for, as the window would do it.
 */
#include "instance/file_dialog.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/fake/fake_os.h"

namespace vd::instance {
namespace {

// Gives up after 5000 polls 2 ms apart, at least 10 s. It then returns Waiting, which no caller
// expects, so a lost answer fails the test instead of hanging it.
BrowseSlot::Polled wait_for_answer(BrowseSlot& slot) {
    for (int i = 0; i < 5000; ++i) {
        auto polled = slot.poll();
        if (polled.outcome != BrowseSlot::Outcome::Waiting) return polled;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return {BrowseSlot::Outcome::Waiting, {}};
}

TEST(FileDialog, OneDialogPerButtonAndEachAnswerReachesTheField) {
    platform::FakeOs os;
    os.queue_dialog_answer(std::optional<std::string>("/opt/tools/simhub.exe"));
    // An empty optional is a cancelled dialog; the failure queued next is a dialog that could not
    // be shown.
    os.queue_dialog_answer(std::optional<std::string>());
    os.queue_dialog_answer(
        fail("no file dialog is available on this machine: install zenity to browse for files"));

    BrowseSlot slot;
    EXPECT_EQ(slot.poll().outcome, BrowseSlot::Outcome::Nothing);
    ASSERT_TRUE(slot.press(os, FileDialogKind::File, k_choose_companion_title));
    EXPECT_TRUE(slot.choosing());
    // Refused even if the worker has already answered: the slot stays taken until poll collects
    // the answer, so this does not depend on timing.
    EXPECT_FALSE(slot.press(os, FileDialogKind::File, k_choose_companion_title));
    auto chosen = wait_for_answer(slot);
    EXPECT_EQ(chosen.outcome, BrowseSlot::Outcome::Chosen);
    EXPECT_EQ(chosen.text, "/opt/tools/simhub.exe");
    EXPECT_FALSE(slot.choosing());

    ASSERT_TRUE(slot.press(os, FileDialogKind::Folder, k_choose_folder_title));
    EXPECT_EQ(wait_for_answer(slot).outcome, BrowseSlot::Outcome::Cancelled);

    ASSERT_TRUE(slot.press(os, FileDialogKind::File, k_choose_program_title));
    auto failed = wait_for_answer(slot);
    EXPECT_EQ(failed.outcome, BrowseSlot::Outcome::Failed);
    EXPECT_EQ(failed.text, "no file dialog is available on this machine: install zenity to browse for files");

    auto asked = os.dialogs();
    // Three dialogs for four presses: the refused one never reached the machine.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].kind, FileDialogKind::File);
    EXPECT_EQ(asked[0].title, "Choose a program to start with the game");
    EXPECT_EQ(asked[1].kind, FileDialogKind::Folder);
    EXPECT_EQ(asked[1].title, "Choose a folder");
}

}  // namespace
}  // namespace vd::instance
