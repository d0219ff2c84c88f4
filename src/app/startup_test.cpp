/*
 * Checks the start-up helpers one by one: how the after-update flag is matched, how a crash note
 * is moved aside, and how the restart is launched. The crash-note cases work on real files in
 * temporary folders, so they see what is actually left on disk. The restart case uses a fake
 * system that records what was started and can be told to refuse.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "instance/crash_note.h"
#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"

namespace vd::app {
namespace {

// Takes the words by value, so the strings outlive the call that reads them through raw pointers.
bool flag_in(std::vector<std::string> words) {
    std::vector<char*> args;
    // By reference, because pointers into a loop copy would dangle as soon as the iteration ended.
    for (auto& w : words)
        args.push_back(w.data());
    return after_update_requested(args);
}

TEST(Startup, OnlyTheExactAfterUpdateArgumentCounts) {
    EXPECT_FALSE(flag_in({"velodeck"}));
    EXPECT_TRUE(flag_in({"velodeck", "--after-update"}));
    EXPECT_TRUE(flag_in({"velodeck", "--verbose", "--after-update", "x"}));
    EXPECT_TRUE(flag_in({"--after-update"}));  // the program's own path is compared too
    EXPECT_FALSE(flag_in({"velodeck", "--After-Update"}));
    EXPECT_FALSE(flag_in({"velodeck", "--after-update=1"}));
    EXPECT_FALSE(flag_in({"velodeck", "--after-update "}));
    EXPECT_FALSE(flag_in({"velodeck", "-after-update"}));
    // The extra byte is not valid UTF-8; the argument must still be compared whole and simply not
    // match.
    EXPECT_FALSE(flag_in({"velodeck", "--after-update\xff"}));
    EXPECT_FALSE(flag_in({}));
}

TEST(Startup, TheLastRunsCrashNoteIsMovedAsideReplacingAnOlderOne) {
    platform::TempFolder data;
    // The note as the crash handling leaves it.
    const instance::FailureReport failure{"out of cheese", "engine.cpp:12"};
    instance::write_crash_note(data.path(), failure);
    data.write("velodeck-crash.seen.txt", "old note");

    EXPECT_EQ(take_crash_note(data.path()), data / "velodeck-crash.seen.txt");
    // Two files went in, the note and an older seen note; one entry left means the move replaced
    // the old one.
    EXPECT_EQ(platform::list_folder(data.path()).value().size(), 1u) << "the note itself is gone";
    EXPECT_EQ(platform::read_file(data / "velodeck-crash.seen.txt").value(),
              instance::crash_note_text(failure));
    // Nothing left to move: no notice next time.
    EXPECT_EQ(take_crash_note(data.path()), std::nullopt);
}

TEST(Startup, ACrashNoteThatIsNotAPlainFileIsLeftAlone) {
    platform::TempFolder folder_case;
    // A folder bearing the note's own name, so a check of the name alone would wrongly move it.
    folder_case.make_folder("velodeck-crash.txt");
    EXPECT_EQ(take_crash_note(folder_case.path()), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_directory(folder_case / "velodeck-crash.txt"));

    platform::TempFolder link_case;
    const std::string target = link_case.write("elsewhere.txt", "not a note");
    // The Windows build's standard library makes no symbolic links: there the case cannot be set up.
    std::error_code no_link;
    // The error_code overload reports failure instead of throwing, so the test can skip the link
    // checks.
    std::filesystem::create_symlink(target, link_case / "velodeck-crash.txt", no_link);
    if (!no_link) {
        EXPECT_EQ(take_crash_note(link_case.path()), std::nullopt);
        // is_symlink looks at the link itself, so this proves the link was not moved, whatever it
        // points to.
        EXPECT_TRUE(std::filesystem::is_symlink(link_case / "velodeck-crash.txt"));
        EXPECT_FALSE(std::filesystem::exists(link_case / "velodeck-crash.seen.txt"));
    }

    platform::TempFolder missing_folder;
    // A data folder that does not exist counts as nothing to move, not as an error.
    EXPECT_EQ(take_crash_note(missing_folder / "not-there"), std::nullopt);
}

TEST(Startup, RestartStartsTheSameExecutableWithTheFlagOrSaysWhyNot) {
    platform::FakeOs os;
    ASSERT_TRUE(restart_after_update(os, "/opt/velodeck/velodeck"));
    ASSERT_EQ(os.started().size(), 1u);
    EXPECT_EQ(os.started()[0].program, "/opt/velodeck/velodeck");
    EXPECT_EQ(os.started()[0].args, std::vector<std::string>{"--after-update"});
    EXPECT_TRUE(os.started()[0].keep_streams);  // its start-up errors are seen where this copy's were

    EXPECT_EQ(restart_after_update(os, std::nullopt).error().text, "cannot tell where the launcher is");
    // From here the fake refuses to start anything; its reason must end up in the message after
    // the path.
    os.fail_starts("Permission denied");
    EXPECT_EQ(restart_after_update(os, "/opt/velodeck/velodeck").error().text,
              "could not start /opt/velodeck/velodeck: Permission denied");
}

}  // namespace
}  // namespace vd::app
