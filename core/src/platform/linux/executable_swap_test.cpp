/*
 * Runs swap_in_executable in temporary folders and checks what the program, the kept previous
 * build and the download look like afterwards. Small shell scripts serve as the builds, so running
 * the program tells which one is in place. Interruption is tested in two ways: a forked child
 * exits at a chosen step, and an inotify watch records names that leave the folder during a full
 * swap. The other tests check the kept contents and mode, and that a failure reports its stage and
 * leaves the old state readable.
 */
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/executable_swap.h"
#include "platform/fake/temp_folder.h"
#include "platform/platform.h"

namespace vd::platform {
namespace {

const std::string k_old = "#!/bin/sh\necho old\n";
const std::string k_new = "#!/bin/sh\necho new\n";

// All three names lie in one folder, so a rename between them stays on one file system. A test
// that needs a hook or another path changes its own copy.
ExecutableSwap swap_in(const TempFolder& temp) {
    return ExecutableSwap{temp / "velodeck", temp / "velodeck.downloading", temp / "velodeck.previous", {}};
}

// What the program at `path` prints when run.
std::string run(const std::string& path) {
    // The shell's complaint is captured too, so a program that is missing or not executable gives
    // text that matches neither script's output.
    FILE* out = ::popen((path + " 2>&1").c_str(), "r");
    if (out == nullptr) return "could not run";
    std::string said;
    char buffer[128];
    while (std::fgets(buffer, sizeof buffer, out))
        said += buffer;
    ::pclose(out);
    return said;
}

TEST(ExecutableSwap, AKillAfterAnyStepLeavesAProgramThatRuns) {
    // Rounds 1 to 3 must leave the old script and 4 to 6 the new one: with kill_after 3 the
    // program prints "old", with 4 it prints "new".
    for (int kill_after = 1; kill_after <= 6; ++kill_after) {
        SCOPED_TRACE(kill_after);
        TempFolder temp;
        const ExecutableSwap swap = swap_in(temp);
        temp.write("velodeck", k_old);
        temp.write("velodeck.previous", "an older build");
        ASSERT_EQ(::chmod(swap.program.c_str(), 0755), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ExecutableSwap dying = swap;
            dying.after_step = [kill_after](int step) {
                // _exit runs no destructors or exit handlers, so nothing in the child tidies up
                // after the interrupted step.
                if (step == kill_after) ::_exit(3);
            };
            (void)swap_in_executable(dying, k_new);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        const std::string said = run(swap.program);
        EXPECT_TRUE(said == "old\n" || said == "new\n") << said;
        // The one rename over the program is step 4.
        EXPECT_EQ(said, kill_after < 4 ? "old\n" : "new\n");
    }
}

// A kill can come between any two calls, not only at the steps: the program's name must never be taken
// away or moved off, only replaced in one rename. The folder's own record of events says whether it was,
// and the program runs at every step.
TEST(ExecutableSwap, TheProgramIsThereAtEveryMoment) {
    TempFolder temp;
    ExecutableSwap swap = swap_in(temp);
    temp.write("velodeck", k_old);
    temp.write("velodeck.previous", "an older build");
    ASSERT_EQ(::chmod(swap.program.c_str(), 0755), 0);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Added after the setup, so only the swap's own events are recorded. A rename onto the program
    // reports IN_MOVED_FROM for the source name, not for the name it replaces, so the permitted
    // replacement passes.
    ASSERT_GE(::inotify_add_watch(watch, temp.path().c_str(), IN_DELETE | IN_MOVED_FROM), 0);
    std::vector<std::string> absent_at;
    swap.after_step = [&](int step) {
        const std::string said = run(swap.program);
        if (said != "old\n" && said != "new\n") absent_at.push_back(std::to_string(step) + ": " + said);
    };
    ASSERT_TRUE(swap_in_executable(swap, k_new));
    EXPECT_EQ(absent_at, std::vector<std::string>{});
    EXPECT_EQ(run(swap.program), "new\n");

    alignas(inotify_event) char events[8192];
    const ssize_t got = ::read(watch, events, sizeof events);
    ::close(watch);
    // The watch does not block: with no events the read gives -1 and this loop is skipped.
    for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        const std::string name = event->len > 0 ? event->name : "";
        EXPECT_NE(name, "velodeck") << ((event->mask & IN_DELETE) ? "removed" : "moved away");
        // Records vary in length, and len counts the NUL padding after the name. A 16-byte header
        // with a name padded to 16 bytes moves on by 32.
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
}

TEST(ExecutableSwap, KeepsTheOldBuildAndItsPermissions) {
    TempFolder temp;
    const ExecutableSwap swap = swap_in(temp);
    temp.write("velodeck", k_old);
    temp.write("velodeck.previous", "an older build");
    ASSERT_EQ(::chmod(swap.program.c_str(), 0750), 0);
    // This mask would cut a newly made file's 0750 down to 0700, so the 0750 expected below shows
    // that the mode is set regardless of it. It is put back before an assertion can leave the
    // test.
    const mode_t mask = ::umask(077);
    auto swapped = swap_in_executable(swap, k_new);
    ::umask(mask);
    ASSERT_TRUE(swapped) << swapped.error().text;
    EXPECT_EQ(read_file(swap.program).value(), k_new);
    EXPECT_EQ(read_file(swap.previous).value(), k_old);
    EXPECT_EQ(file_kind(swap.downloading), FileKind::Missing);
    EXPECT_EQ(file_kind(swap.previous + ".part"), FileKind::Missing);
    struct stat st;
    ASSERT_EQ(::stat(swap.program.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0750u);
    EXPECT_EQ(run(swap.program), "new\n");
}

TEST(ExecutableSwap, AFailedLastStepLeavesWhatWasThereAndNoDownload) {
    TempFolder temp;
    const ExecutableSwap swap = swap_in(temp);
    temp.write("velodeck/inside", "x");  // the program's path is a folder with something in it
    auto swapped = swap_in_executable(swap, k_new);
    ASSERT_FALSE(swapped);
    // A plain file cannot be renamed over a folder, so the swap gets as far as its last stage
    // before failing.
    EXPECT_EQ(swapped.error().stage, SwapStage::PutInPlace);
    EXPECT_EQ(file_kind(swap.downloading), FileKind::Missing);
    EXPECT_EQ(read_file(temp / "velodeck/inside").value(), "x");
}

TEST(ExecutableSwap, AFolderThatCannotBeWrittenFailsBeforeAnythingMoves) {
    TempFolder temp;
    ExecutableSwap swap = swap_in(temp);
    temp.write("velodeck", k_old);
    // The folder "missing" is never made, so the very first write fails; the absent previous build
    // below shows that nothing had been set aside yet.
    swap.downloading = temp / "missing/velodeck.downloading";
    auto swapped = swap_in_executable(swap, k_new);
    ASSERT_FALSE(swapped);
    EXPECT_EQ(swapped.error().stage, SwapStage::WriteBeside);
    EXPECT_EQ(read_file(swap.program).value(), k_old);
    EXPECT_EQ(file_kind(swap.previous), FileKind::Missing);
}

}  // namespace
}  // namespace vd::platform
