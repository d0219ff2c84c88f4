/*
 * Exercises the executable swap with small batch files in place of the program, so that the result
 * can be run and its output read. The kill test starts this same test binary again as a child,
 * passing the folder and the step through environment variables. The child ends itself inside the
 * swap, and the parent then runs whatever is left under the program's name. The other tests call
 * the swap directly and inspect the files.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/executable_swap.h"
#include "platform/fake/temp_folder.h"
#include "platform/platform.h"
#include "platform/windows/wide.h"

namespace vd::platform {
namespace {

const std::string k_old = "@echo old\r\n";
const std::string k_new = "@echo new\r\n";

// All three paths share one folder, so the renames stay on one volume. The empty last member means
// no callback after the steps; the child sets its own.
ExecutableSwap swap_in(const std::string& folder) {
    return ExecutableSwap{
        folder + "\\velodeck.cmd", folder + "\\velodeck.downloading", folder + "\\velodeck.previous", {}};
}

// Runs `command` and waits for it; its exit code.
DWORD run_and_wait(std::wstring command) {
    // The command is taken by value because CreateProcessW needs a buffer it may write to. A
    // failed start gives 0xFFFFFFFF, which none of the exit codes expected here equals.
    STARTUPINFOW start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start,
                        &process))
        return 0xFFFF'FFFF;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

// What the program at `path` prints when run.
std::string run(const std::string& path, const std::string& out) {
    // cmd strips the outermost pair of quotes after /c, leaving each path with its own pair, so
    // spaces in a path do no harm.
    run_and_wait(L"cmd /c \"\"" + win::widen(path) + L"\" > \"" + win::widen(out) + L"\"\"");
    return read_file(out).value_or("could not run");
}

// The child's half of the kill test: this program started again with the folder and the step to die
// after in its environment. Skipped in an ordinary run.
TEST(ExecutableSwapChild, SwapsAndDies) {
    const char* folder = std::getenv("VD_SWAP_FOLDER");
    const char* kill_after = std::getenv("VD_SWAP_KILL_AFTER");
    if (folder == nullptr || kill_after == nullptr) GTEST_SKIP();
    ExecutableSwap swap = swap_in(folder);
    swap.after_step = [k = std::atoi(kill_after)](int step) {
        // TerminateProcess ends the child on the spot, with no destructors or cleanup, as a kill
        // from outside would. Exit code 3 tells the parent that the chosen step was reached.
        if (step == k) TerminateProcess(GetCurrentProcess(), 3);
    };
    (void)swap_in_executable(swap, k_new);
    // Reached when the chosen step never came; code 0 is given without returning to the test
    // framework.
    TerminateProcess(GetCurrentProcess(), 0);
}

// The batch file is not running during the swap, so the rename over it is expected to work and
// step 4 to be the last. A child told to die after step 5 therefore finishes the swap and exits
// with 0.
TEST(ExecutableSwap, AKillAfterAnyStepLeavesAProgramThatRuns) {
    wchar_t self[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    for (int kill_after = 1; kill_after <= 5; ++kill_after) {
        SCOPED_TRACE(kill_after);
        TempFolder temp;
        const ExecutableSwap swap = swap_in(temp.path());
        temp.write("velodeck.cmd", k_old);
        temp.write("velodeck.previous", "an older build");
        // Set before the start, since the child receives a copy of this process's environment.
        SetEnvironmentVariableW(L"VD_SWAP_FOLDER", win::widen(temp.path()).c_str());
        SetEnvironmentVariableW(L"VD_SWAP_KILL_AFTER", std::to_wstring(kill_after).c_str());
        const DWORD code =
            run_and_wait(L"\"" + std::wstring(self) + L"\" --gtest_filter=ExecutableSwapChild.SwapsAndDies");
        // Cleared again so that the child's test, if it runs later in this process, skips itself
        // instead of ending the whole run.
        SetEnvironmentVariableW(L"VD_SWAP_FOLDER", nullptr);
        SetEnvironmentVariableW(L"VD_SWAP_KILL_AFTER", nullptr);
        EXPECT_TRUE(code == 0 || code == 3) << code;
        const std::string said = run(swap.program, temp / "said.txt");
        // Steps 1 to 3 touch only the files beside the program, so it still prints "old"; from
        // step 4 on the new build has its name.
        EXPECT_EQ(said, kill_after < 4 ? "old\r\n" : "new\r\n");
    }
}

TEST(ExecutableSwap, KeepsTheOldBuild) {
    TempFolder temp;
    const ExecutableSwap swap = swap_in(temp.path());
    temp.write("velodeck.cmd", k_old);
    temp.write("velodeck.previous", "an older build");
    auto swapped = swap_in_executable(swap, k_new);
    ASSERT_TRUE(swapped) << swapped.error().text;
    EXPECT_EQ(read_file(swap.program).value(), k_new);
    // The "older build" written above must be gone: previous holds the build that was just
    // replaced.
    EXPECT_EQ(read_file(swap.previous).value(), k_old);
    EXPECT_EQ(file_kind(swap.downloading), FileKind::Missing);
    EXPECT_EQ(file_kind(swap.previous + ".part"), FileKind::Missing);
}

TEST(ExecutableSwap, AFailedLastStepLeavesWhatWasThereAndNoDownload) {
    TempFolder temp;
    const ExecutableSwap swap = swap_in(temp.path());
    // Writing a file below it makes velodeck.cmd a folder. The swap then sees no old build, skips
    // steps 2 and 3, and fails when renaming the download onto the folder, which is the PutInPlace
    // stage.
    temp.write("velodeck.cmd/inside", "x");
    auto swapped = swap_in_executable(swap, k_new);
    ASSERT_FALSE(swapped);
    EXPECT_EQ(swapped.error().stage, SwapStage::PutInPlace);
    EXPECT_EQ(file_kind(swap.downloading), FileKind::Missing);
    EXPECT_EQ(read_file(temp / "velodeck.cmd/inside").value(), "x");
}

}  // namespace
}  // namespace vd::platform
