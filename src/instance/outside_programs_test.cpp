/*
 * Checks what reaches the machine and what is held back, using a fake that records its calls. Most
 * tests therefore look at two things: the result the caller gets, and the recorded list of opened
 * paths, close requests or started programs. Folder checks look at the real disk, so those tests
 * build temporary folders.
 */
#include "instance/outside_programs.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"

namespace vd::instance {
namespace {

TEST(OutsidePrograms, OnlyHttpsAddressesAreOpened) {
    platform::FakeOs os;
    EXPECT_TRUE(open_web_page(os, "https://velodeck.example/after-drive"));
    for (const char* refused : {"", "https:/", "http://velodeck.example", "HTTPS://velodeck.example",
                                "file:///etc/passwd", "/home/p/page.html"}) {
        auto opened = open_web_page(os, refused);
        ASSERT_FALSE(opened) << refused;
        EXPECT_EQ(opened.error().text, std::string(refused) + " is not a web page");
    }
    // The one accepted address is the whole list, so no refused one got as far as the shell.
    EXPECT_EQ(os.opened(), std::vector<std::string>{"https://velodeck.example/after-drive"});
}

TEST(OutsidePrograms, FoldersMustExist) {
    platform::TempFolder temp;
    platform::FakeOs os;
    const std::string folder = temp.make_folder("screenshots");
    const std::string file = temp.write("screenshots/shot.png", "png");
    EXPECT_TRUE(open_folder(os, folder));
    EXPECT_TRUE(open_folder(os, file));  // the machine's side shows the folder holding it
    EXPECT_EQ(open_folder(os, temp / "gone").error().text, temp / "gone" + " is not there");
    // A lone E9 byte is not valid UTF-8, so the message shows U+FFFD (EF BF BD) in its place and
    // stays printable.
    EXPECT_EQ(open_folder(os, temp / "caf\xE9").error().text, temp / "caf\xEF\xBF\xBD" + " is not there");
    EXPECT_EQ(os.opened(), (std::vector<std::string>{folder, file}));
}

TEST(OutsidePrograms, CloseFailuresSayWhy) {
    platform::FakeOs os;
    EXPECT_TRUE(close_program_and_wait(os, 4321));
    os.fail_closes("No such process");
    // Id 0 is passed on like any other: the refusal comes from the machine, and the request is
    // still recorded as the second one.
    EXPECT_EQ(close_program_and_wait(os, 0).error().text, "could not ask it to close: No such process");
    ASSERT_EQ(os.close_requests().size(), 2u);
    EXPECT_EQ(os.close_requests()[1].pid, 0u);
}

TEST(OutsidePrograms, AStartedProgramIsClosedOnlyWhileItsIdStillNamesIt) {
    platform::FakeOs os;
    os.set_processes({{500, "SimHub.exe", ""}, {600, "notepad.exe", ""}});
    // The companion ended and its id went to another program: that one is left alone.
    EXPECT_TRUE(close_started_program(os, 600, "C:\\Tools\\CrewChief.exe"));
    // Id 700 is not running at all, which counts as closed, so this succeeds without a request.
    EXPECT_TRUE(close_started_program(os, 700, "/opt/tools/simhub.exe"));
    EXPECT_TRUE(os.close_requests().empty());
    // The running name is "SimHub.exe" and the path ends in "simhub.exe": a difference in case
    // still names the same program.
    EXPECT_TRUE(close_started_program(os, 500, "/opt/tools/simhub.exe"));
    ASSERT_EQ(os.close_requests().size(), 1u);
    EXPECT_EQ(os.close_requests()[0].pid, 500u);
}

// A machine where only the named programs can be started.
class SomeProgramsOs : public platform::FakeOs {
  public:
    std::vector<std::string> present;
    std::vector<std::string> tried;
    Result<std::uint32_t> start_detached(const platform::StartRequest& request) override {
        // Recorded before the check, so `tried` holds the failed starts as well as the one that
        // worked.
        tried.push_back(request.program);
        if (std::ranges::find(present, request.program) == present.end())
            return fail("No such file or directory");
        return FakeOs::start_detached(request);
    }
};

TEST(OutsidePrograms, SteamStartsTheWayTheSystemKnowsIt) {
    // The Windows list is built from the flag alone, so it is checked on every system.
    const std::vector<platform::StartRequest> windows = steam_start_requests(platform::FakeOs(), true);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].program, "cmd");
    EXPECT_EQ(windows[0].args, (std::vector<std::string>{"/C", "start", "", "steam://open/main"}));
#ifndef _WIN32
    platform::TempFolder home;
    SomeProgramsOs os;
    // HOME points at the temporary folder, so the test decides whether a Flatpak build is
    // installed for this user.
    os.set_env("HOME", home.path());
    using Programs = std::vector<std::string>;
    // Without the Flatpak build the desktop's handler comes right after the steam command.
    EXPECT_FALSE(start_steam(os));
    EXPECT_EQ(os.tried, (Programs{"steam", "xdg-open"}));

    // An empty folder of that name is enough to count as installed; from here on the list has
    // three ways.
    home.make_folder(".local/share/flatpak/app/com.valvesoftware.Steam");
    const auto ways = steam_start_requests(os, false);
    ASSERT_EQ(ways.size(), 3u);
    EXPECT_EQ(ways[1].args, (Programs{"run", "com.valvesoftware.Steam", "steam://open/main"}));

    // Each pair is what can be started and what should then be tried. The tries stop at the first
    // program present: with flatpak and xdg-open there, steam fails, flatpak starts and xdg-open
    // is left alone.
    const std::tuple<Programs, Programs> cases[] = {
        {{"steam", "flatpak", "xdg-open"}, {"steam"}},
        {{"flatpak", "xdg-open"}, {"steam", "flatpak"}},
        {{"xdg-open"}, {"steam", "flatpak", "xdg-open"}},
    };
    for (const auto& [present, tried] : cases) {
        os.present = present;
        // The list grows over calls, so it is emptied to hold this case's tries only.
        os.tried.clear();
        EXPECT_TRUE(start_steam(os));
        EXPECT_EQ(os.tried, tried);
    }
    os.present.clear();
    auto none = start_steam(os);
    ASSERT_FALSE(none);
    // With nothing present, the message names all three commands in order, each with its own
    // reason.
    EXPECT_EQ(none.error().text,
              "tried steam steam://open/main: No such file or directory; flatpak run com.valvesoftware.Steam "
              "steam://open/main: No such file or directory; xdg-open steam://open/main: No such file or "
              "directory");
#endif
}

}  // namespace
}  // namespace vd::instance
