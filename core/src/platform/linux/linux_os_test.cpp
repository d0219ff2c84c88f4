/*
 * Runs the Linux Os against the live machine, with real processes, temporary folders and small
 * shell scripts that stand in for desktop programs; the known-folder rules get a made-up
 * environment instead. Detached programs run on their own, so a test first polls, a bounded number
 * of times, for a file or a change in the process list and only then judges. Scripts report back
 * through files in the test's temporary folder. Some tests set HOME or PATH, which changes them
 * for the whole test process.
 */
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

#include "platform/fake/eventually.h"
#include "platform/fake/temp_folder.h"
#include "platform/linux/xdg.h"
#include "platform/platform.h"

namespace vd::platform {
namespace {

using namespace std::chrono_literals;

// The returned lookup owns the map, so it outlives the call. A name that is not in the map gives
// nullopt, as an unset variable does, which differs from one set to empty text.
xdg::EnvLookup env_of(std::map<std::string, std::string> values) {
    return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
        auto it = values.find(std::string(name));
        if (it == values.end()) return std::nullopt;
        return it->second;
    };
}

TEST(LinuxKnownFolders, FollowTheXdgRules) {
    TempFolder home;
    auto plain = env_of({{"HOME", home.path()}});
    EXPECT_EQ(xdg::known_folder(KnownFolder::RoamingData, plain), home / ".config");
    EXPECT_EQ(xdg::known_folder(KnownFolder::LocalData, plain), home / ".local/share");
    EXPECT_EQ(xdg::known_folder(KnownFolder::Documents, plain), home / "Documents");

    // The relative XDG_DATA_HOME must be ignored, so LocalData falls back to the default under
    // HOME, while the absolute XDG_CONFIG_HOME is taken as given.
    auto custom =
        env_of({{"HOME", home.path()}, {"XDG_CONFIG_HOME", home / "cfg"}, {"XDG_DATA_HOME", "relative"}});
    EXPECT_EQ(xdg::known_folder(KnownFolder::RoamingData, custom), home / "cfg");
    EXPECT_EQ(xdg::known_folder(KnownFolder::LocalData, custom), home / ".local/share");
    // The file is written below the custom config folder, not below ~/.config, so finding
    // "Dokumente" shows that the lookup honours XDG_CONFIG_HOME here too.
    home.write("cfg/user-dirs.dirs", "# written by a tool\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(xdg::known_folder(KnownFolder::Documents, custom), home / "Dokumente");

    auto homeless = env_of({});
    EXPECT_FALSE(xdg::known_folder(KnownFolder::RoamingData, homeless));
    EXPECT_FALSE(xdg::known_folder(KnownFolder::Documents, homeless));
}

TEST(LinuxKnownFolders, UserDirsLines) {
    // The value must be quoted and must be absolute or begin with $HOME. An escaped quote loses
    // its backslash, and "$HOME/" loses its trailing slash. Another key, an unquoted value or
    // empty text gives no folder.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"XDG_DOCUMENTS_DIR=\"$HOME/Docs\"", "/h/Docs"},
        {"XDG_DOCUMENTS_DIR=\"/srv/docs\"", "/srv/docs"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/My\\\"Docs\"", "/h/My\"Docs"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/\"", "/h"},
        {"XDG_DOCUMENTS_DIR=\"docs\"", std::nullopt},
        {"XDG_DOCUMENTS_DIR=$HOME/Docs", std::nullopt},
        {"XDG_DOWNLOAD_DIR=\"$HOME/Down\"", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(xdg::documents_from_user_dirs(text, "/h"), want) << text;
}

// Adds the candidates from the least preferred to the most preferred. Each new one must win over
// those already there, which proves the order and not just that each place is found.
TEST(LinuxOs, SteamFolderIsTheFirstThatExists) {
    TempFolder home;
    ::setenv("HOME", home.path().c_str(), 1);
    EXPECT_FALSE(real_os().steam_folder());
    home.make_folder(".var/app/com.valvesoftware.Steam/.local/share/Steam");
    EXPECT_EQ(real_os().steam_folder(), home / ".var/app/com.valvesoftware.Steam/.local/share/Steam");
    home.make_folder(".local/share/Steam");
    EXPECT_EQ(real_os().steam_folder(), home / ".local/share/Steam");
    home.make_folder(".steam");
    // The expected answer is the path of the link, not of the folder it points to.
    ASSERT_EQ(::symlink((home / ".local/share/Steam").c_str(), (home / ".steam/steam").c_str()), 0);
    EXPECT_EQ(real_os().steam_folder(), home / ".steam/steam");
}

TEST(LinuxOs, MachineFacts) {
    Os& os = real_os();
    EXPECT_EQ(os.registry_text("HKCU\\Software\\Valve\\Steam", "SteamPath"), std::nullopt);
    EXPECT_EQ(os.drive_mask(), 0u);
    EXPECT_EQ(os.process_id(), static_cast<std::uint32_t>(::getpid()));
    EXPECT_EQ(file_kind(os.own_executable()), FileKind::File);
    EXPECT_EQ(file_kind(os.working_folder()), FileKind::Folder);
    auto list = os.processes();
    // The process list must contain this very process. Its expected name is that of the test
    // binary, so renaming the binary breaks the last check.
    auto self = std::find_if(list.begin(), list.end(),
                             [&](const ProcessInfo& p) { return p.pid == os.process_id(); });
    ASSERT_NE(self, list.end());
    EXPECT_EQ(self->exe_path, os.own_executable());
    EXPECT_EQ(self->exe_name, "core_tests");
}

// Built on processes(), so a program of another user counts as not running, and so does one that
// has ended but was not yet collected.
bool running(std::uint32_t pid) {
    auto list = real_os().processes();
    return std::any_of(list.begin(), list.end(), [&](const ProcessInfo& p) { return p.pid == pid; });
}

// Another user's programs on the same machine are not the player's: a program run by "nobody" is left out,
// one of the user's own is there. Only root can start a program as another user.
TEST(LinuxOs, ProcessesAreTheUsersOwn) {
    if (::geteuid() != 0) GTEST_SKIP() << "starting a program as another user needs root";
    // The child leaves through _exit when a step fails, so it never returns into the test run it
    // was forked from.
    const auto start_sleeper = [](bool as_nobody) {
        const pid_t child = ::fork();
        if (child == 0) {
            // The order matters: once setuid has given up root, the process may no longer change
            // its groups.
            if (as_nobody && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(77);
            ::execl("/bin/sleep", "sleep", "300", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return child;
    };
    const pid_t others = start_sleeper(true);
    const pid_t own = start_sleeper(false);
    ASSERT_GT(others, 0);
    ASSERT_GT(own, 0);
    // Both run the sleeper once their start is through (and the other user's has changed hands by then).
    const auto runs_sleep = [](pid_t pid) {
        // With the error code, an unreadable link gives an empty path instead of an exception, so
        // the poll simply tries again. Before the exec the link still names the test binary.
        std::error_code error;
        return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).filename() ==
               "sleep";
    };
    // Without this wait the child could still belong to root, the test's own user, when the list
    // is read, and the check for the other user would fail by chance.
    EXPECT_TRUE(eventually([&] { return runs_sleep(others) && runs_sleep(own); }));
    EXPECT_FALSE(running(static_cast<std::uint32_t>(others)));
    EXPECT_TRUE(running(static_cast<std::uint32_t>(own)));
    for (pid_t child : {others, own}) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
}

TEST(LinuxOs, StartsDetachedWithArgumentsEnvironmentAndFolder) {
    TempFolder temp;
    // The script writes to out.tmp and then renames it, so the poll below never reads a
    // half-written out.txt.
    const std::string script =
        temp.write("report.sh",
                   "#!/bin/sh\n"
                   "printf '%s|%s|%s|%s' \"$1\" \"$2\" \"$VD_TEST_VALUE\" \"$(pwd)\" > out.tmp\n"
                   "mv out.tmp out.txt\n");
    ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
    StartRequest request;
    request.program = script;
    // The space and the shell characters must arrive unchanged; a start that went through a shell
    // would split or expand them.
    request.args = {"two words", "$HOME;echo"};
    request.env = {{"VD_TEST_VALUE", "given"}};
    request.working_folder = temp.path();
    auto pid = real_os().start_detached(request);
    ASSERT_TRUE(pid) << pid.error().text;
    EXPECT_GT(*pid, 0u);
    // Waits at most 500 times 10 ms, about five seconds; if the file never comes, the comparison
    // below fails on empty text.
    for (int i = 0; i < 500 && file_kind(temp / "out.txt") != FileKind::File; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(read_file(temp / "out.txt").value_or(""), "two words|$HOME;echo|given|" + temp.path());
}

TEST(LinuxOs, AProgramKeepsTheLauncherStandardStreamsOnlyWhenAsked) {
    TempFolder temp;
    // This process's standard error goes to a file for the test's length.
    const int saved = ::dup(2);
    ASSERT_GE(saved, 0);
    const int file = ::open((temp / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(file, 0);
    ::dup2(file, 2);
    ::close(file);
    // Both programs write to their standard error, but only the second is started with
    // keep_streams, so only "kept" may reach the file.
    for (bool keep : {false, true}) {
        StartRequest request;
        request.program = "/bin/sh";
        // With sh -c, the argument after the script becomes $0, here the marker file. It is
        // created after the echo, so once it exists the output has been written.
        request.args = {"-c", keep ? "echo kept >&2; : > \"$0\"" : "echo dropped >&2; : > \"$0\"",
                        temp / (keep ? "kept.done" : "dropped.done")};
        request.keep_streams = keep;
        auto pid = real_os().start_detached(request);
        ASSERT_TRUE(pid) << pid.error().text;
        for (int i = 0; i < 500 && file_kind(temp / (keep ? "kept.done" : "dropped.done")) != FileKind::File;
             ++i)
            std::this_thread::sleep_for(10ms);
    }
    ::dup2(saved, 2);
    ::close(saved);
    EXPECT_EQ(read_file(temp / "stderr.txt").value_or(""), "kept\n");
}

// The start has to report a failure that happens on the way to running the program, not just hand
// back a process id.
TEST(LinuxOs, StartFailuresAreReported) {
    TempFolder temp;
    StartRequest missing;
    missing.program = temp / "no-such-program";
    EXPECT_EQ(real_os().start_detached(missing).error().text, "No such file or directory");
    StartRequest bad_folder;
    // This program is a real one, so the error comes from the working folder.
    bad_folder.program = "/bin/true";
    bad_folder.working_folder = temp / "no-such-folder";
    EXPECT_EQ(real_os().start_detached(bad_folder).error().text, "No such file or directory");
    StartRequest unknown;
    unknown.program = "velodeck-surely-not-installed";
    EXPECT_FALSE(real_os().start_detached(unknown));
}

TEST(LinuxOs, PoliteCloseEndsAProgramAndLeavesNoZombie) {
    StartRequest request;
    request.program = "sleep";
    request.args = {"30"};
    auto pid = real_os().start_detached(request);
    ASSERT_TRUE(pid) << pid.error().text;
    // The start may return before the list shows the program, so this waits up to 2000 times 5 ms,
    // about ten seconds.
    for (int i = 0; i < 2000 && !running(*pid); ++i)
        std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(running(*pid));
    auto asked = real_os().ask_to_close(*pid);
    EXPECT_TRUE(asked) << asked.error().text;
    for (int i = 0; i < 2000 && running(*pid); ++i)
        std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(running(*pid));
    // Asking again must fail, because a process that is gone is reported as such rather than
    // signalled.
    EXPECT_FALSE(real_os().ask_to_close(*pid));
    EXPECT_FALSE(real_os().ask_to_close(0));
}

TEST(LinuxOs, AskingToCloseDoesNotWaitForTheProgram) {
    TempFolder temp;
    const std::string ready = temp / "ready";
    StartRequest request;
    request.program = "/bin/sh";
    // The trap is set before the ready file is created, so the file's existence proves that
    // SIGTERM is already ignored.
    request.args = {"-c", "trap '' TERM; : > \"$0\"; sleep 30", ready};
    auto pid = real_os().start_detached(request);
    ASSERT_TRUE(pid);
    // Only once it ignores the request is the test meaningful; a loaded machine may take a while.
    for (int i = 0; i < 1000 && file_kind(ready) == FileKind::Missing; ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_NE(file_kind(ready), FileKind::Missing);
    // A program that takes its time (here: for ever) was still asked, and that is all that is promised.
    auto asked = real_os().ask_to_close(*pid);
    EXPECT_TRUE(asked) << asked.error().text;
    EXPECT_TRUE(running(*pid));
    ::kill(static_cast<pid_t>(*pid), SIGKILL);
}

TEST(LinuxOs, ShellOpensPagesAndFoldersButNeverAFile) {
    TempFolder temp;
    // Appends one line per run, so the separate openers add to the same file instead of
    // overwriting each other.
    const std::string opener =
        temp.write("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$VD_OPENED\"\n");
    ASSERT_EQ(::chmod(opener.c_str(), 0755), 0);
    ::setenv("PATH", (temp / "bin").c_str(), 1);
    ::setenv("VD_OPENED", (temp / "opened.txt").c_str(), 1);
    const std::string folder = temp.make_folder("content");
    const std::string file = temp.write("content/setup.exe", "MZ");

    ASSERT_TRUE(real_os().open_in_shell("https://example.org/page"));
    ASSERT_TRUE(real_os().open_in_shell(folder));
    // A file must lead to its folder being opened, never the file itself, which is why the folder
    // is expected twice below.
    ASSERT_TRUE(real_os().open_in_shell(file));
    // A plain http page and a path that does not exist are both refused.
    EXPECT_FALSE(real_os().open_in_shell("http://example.org"));
    EXPECT_FALSE(real_os().open_in_shell(temp / "missing"));

    // Each opener runs on its own, so their lines may come in any order.
    std::vector<std::string> want = {folder, folder, "https://example.org/page"};
    std::vector<std::string> got;
    for (int i = 0; i < 500 && got.size() < want.size(); ++i) {
        std::this_thread::sleep_for(10ms);
        // Each round reads the whole file afresh, so the lines of the round before must go or they
        // would count twice.
        got.clear();
        std::string text = read_file(temp / "opened.txt").value_or("");
        // Takes complete lines only; text without its newline yet waits for the next round.
        for (std::size_t end; (end = text.find('\n')) != std::string::npos; text.erase(0, end + 1)) {
            got.push_back(text.substr(0, end));
        }
    }
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace vd::platform

namespace vd::platform {
namespace {

TEST(LinuxOs, FileDialogRunsTheDialogProgramAndReadsItsAnswer) {
    TempFolder temp;
    // A stand-in dialog program: records its arguments, answers as told through the environment.
    const std::string dialog = temp.write("bin/zenity",
                                          "#!/bin/sh\n"
                                          "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$VD_ARGS\"\n"
                                          "[ -n \"$VD_ANSWER\" ] && printf '%s\\n' \"$VD_ANSWER\"\n"
                                          "exit \"$VD_STATUS\"\n");
    ASSERT_EQ(::chmod(dialog.c_str(), 0755), 0);
    ::setenv("PATH", ((temp / "bin") + ":/usr/bin:/bin").c_str(), 1);
    ::setenv("VD_ARGS", (temp / "args.txt").c_str(), 1);

    ::setenv("VD_ANSWER", "/games/assetto corsa", 1);
    ::setenv("VD_STATUS", "0", 1);
    // The call returns after the dialog program has ended, so its argument file can be read at
    // once, without polling.
    auto folder = real_os().choose_path(FileDialogKind::Folder, "Choose a folder");
    ASSERT_TRUE(folder);
    // The script prints a newline after its answer, and the result must come without it. The space
    // inside the path stays.
    EXPECT_EQ(*folder, "/games/assetto corsa");
    EXPECT_EQ(read_file(temp / "args.txt").value(),
              "--file-selection\n--title=Choose a folder\n--directory\n");

    auto file = real_os().choose_path(FileDialogKind::File, "Choose a program");
    ASSERT_TRUE(file);
    EXPECT_EQ(read_file(temp / "args.txt").value(),
              "--file-selection\n--title=Choose a program\n--file-filter=All Files | *\n");

    // Status 1 is a cancel and 5 stands for any other failure. Both must give a successful result
    // that holds no path, which is why the result and its content are checked separately.
    for (const char* status : {"1", "5"}) {
        ::setenv("VD_ANSWER", "", 1);
        ::setenv("VD_STATUS", status, 1);
        auto cancelled = real_os().choose_path(FileDialogKind::File, "Choose a program");
        ASSERT_TRUE(cancelled) << status;
        EXPECT_EQ(*cancelled, std::nullopt) << status;
    }

    ::setenv("PATH", (temp / "empty").c_str(), 1);
    // PATH now names a folder that was never created, so no dialog program can be found. This case
    // is an error, unlike a cancel, and its text names files because a file was asked for.
    auto none = real_os().choose_path(FileDialogKind::File, "Choose a program");
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().text,
              "no file dialog is available on this machine: install zenity to browse for files");
}

}  // namespace
}  // namespace vd::platform
