// Starting and closing companions for real: a stand-in companion logs what it was started with and stays
// until it is asked to close.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "instance/companions.h"
#include "instance/single_instance.h"
#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "support/started_game.h"
#include "support/steam_home.h"

namespace vd::instance {
namespace {

using namespace std::chrono_literals;
using platform::FileKind;
using platform::TempFolder;

platform::Os& os() {
    return platform::real_os();
}

// A copy of the stand-in companion in its own folder of `temp`.
std::string companion_copy(const TempFolder& temp, std::string_view folder) {
    const std::string tests = std::string(platform::parent_folder(os().own_executable()));
    const std::string target = temp.make_folder(folder);
    const std::string program = platform::join(target, VD_FAKE_COMPANION_NAME);
    EXPECT_TRUE(platform::copy_file(platform::join(tests, VD_FAKE_COMPANION_NAME), program));
    return program;
}

kept::Companion companion(std::string name, std::string path, float delay, std::string args = "") {
    kept::Companion c;
    c.name = std::move(name);
    c.path = std::move(path);
    c.delay = delay;
    c.args = std::move(args);
    return c;
}

std::optional<std::string> wait_for_file(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (platform::file_kind(path) == FileKind::File) {
            if (auto text = platform::read_file(path)) return *text;
        }
        std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
}

bool running(std::uint32_t pid) {
    for (const auto& process : os().processes())
        if (process.pid == pid) return true;
    return false;
}

bool gone_within(std::uint32_t pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!running(pid)) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// Asks until the program has a way to be asked (on Windows its window comes up a moment after the start).
void close_for_good(std::uint32_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (running(pid) && std::chrono::steady_clock::now() < deadline) {
        (void)os().ask_to_close(pid);
        std::this_thread::sleep_for(100ms);
    }
}

TEST(CompanionsStart, TwoStartAfterTheirPausesAndTheGameEndClosesOnlyItsOwn) {
    TempFolder temp;
    const std::string dash = companion_copy(temp, "dash");
    const std::string spotter = companion_copy(temp, "spot ter");
    CompanionWorkers workers;
    const auto begin = std::chrono::steady_clock::now();
    auto receiver = workers.start(os(), real_clock(),
                                  {companion("Dash", dash, 0.3f, "--port 9000"),
                                   companion("Spotter", spotter, 0.2f, "--voice\t\"Sam Rider\"")});
    ASSERT_TRUE(receiver) << receiver.error().text;

    std::vector<StartedCompanion> started;
    std::vector<std::string> notices;
    while (auto message = receiver->receive()) {
        notices.push_back(companion_notice(*message));
        if (const auto* pid = std::get_if<std::uint32_t>(&message->outcome))
            started.push_back({message->name, *pid, message->program});
    }
    EXPECT_GE(std::chrono::steady_clock::now() - begin, 500ms);
    EXPECT_EQ(notices, (std::vector<std::string>{"Dash started", "Spotter started"}));
    ASSERT_EQ(started.size(), 2u);

    const auto dash_log = wait_for_file(platform::join(temp / "dash", "started.txt"));
    const auto spotter_log = wait_for_file(platform::join(temp / "spot ter", "started.txt"));
    ASSERT_TRUE(dash_log && spotter_log);
    EXPECT_NE(dash_log->find("pid " + std::to_string(started[0].pid) + "\n"), std::string::npos) << *dash_log;
    EXPECT_NE(dash_log->find("argument --port\nargument 9000\n"), std::string::npos) << *dash_log;
    EXPECT_NE(spotter_log->find("argument --voice\nargument \"Sam\nargument Rider\"\n"), std::string::npos)
        << *spotter_log;
    const std::string folder_line = "folder " + (temp / "spot ter") + "\n";
    EXPECT_NE(spotter_log->find(folder_line), std::string::npos) << *spotter_log;

    GameEndFacts facts;
    facts.companions = {companion("Dash", dash, 0), companion("Spotter", spotter, 0)};
    facts.companions[1].close_with_game = false;
    // On Windows the close request goes through the window, which comes up a moment after the start.
    GameEndOutcome end;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    do {
        end = close_after_game(os(), facts, started);
    } while (!gone_within(started[0].pid, 1000ms) && std::chrono::steady_clock::now() < deadline);
    EXPECT_FALSE(running(started[0].pid));
    EXPECT_TRUE(running(started[1].pid));
    EXPECT_EQ(end.notice, "Assetto Corsa closed");
    EXPECT_EQ(end.still_running, (std::vector<StartedCompanion>{started[1]}));

    // Its id recorded for another program (as if it had ended and the id gone elsewhere): left alone.
    facts.companions.clear();
    end = close_after_game(os(), facts, {{"Spotter", started[1].pid, temp / "gone/dashboard.exe"}});
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(running(started[1].pid));
    close_for_good(started[1].pid);
    EXPECT_FALSE(running(started[1].pid));
}

TEST(CompanionsStart, ALateCompanionStillStartsAfterTheWindowHasClosed) {
    TempFolder temp;
    const std::string dash = companion_copy(temp, "dash");
    CompanionWorkers workers;
    // The window: its single-instance listener, and the receiver of the starts.
    auto claim = knock_or_listen(0);
    ASSERT_EQ(claim.role, InstanceRole::Listening);
    const std::uint16_t port = platform::bound_port(claim.listener);
    std::optional<Receiver<CompanionStarted>> receiver =
        *workers.start(os(), real_clock(), {companion("Dash", dash, 2.0f)});

    // The window closes once the game is up: both go with it.
    claim.listener.close();
    receiver.reset();
    // A launcher started meanwhile finds the port free and opens its window.
    auto next = knock_or_listen(port);
    EXPECT_EQ(next.role, InstanceRole::Listening);
    EXPECT_EQ(platform::file_kind(temp / "dash/started.txt"), FileKind::Missing);

    workers.wait_for_all();
    const auto log = wait_for_file(temp / "dash/started.txt");
    ASSERT_TRUE(log);
    const auto at = log->find("pid ");
    const auto pid = static_cast<std::uint32_t>(std::stoul(log->substr(at + 4)));
    close_for_good(pid);
}

#ifndef _WIN32
// A script runs under its interpreter, and what it starts runs beside it: the game end closes them all,
// by the process the launcher started rather than by a program name, and never an id given elsewhere.
TEST(CompanionsStart, AScriptCompanionAndWhatItStartedCloseWithTheGame) {
    TempFolder temp;
    const std::string script =
        temp.write("spot/spotter.sh",
                   "#!/bin/sh\nsleep 600 &\necho $! > child.part && mv child.part child\n"
                   "wait\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    CompanionWorkers workers;
    auto receiver = workers.start(os(), real_clock(), {companion("Spotter", script, 0)});
    ASSERT_TRUE(receiver) << receiver.error().text;
    std::vector<StartedCompanion> started;
    while (auto message = receiver->receive()) {
        ASSERT_TRUE(std::holds_alternative<std::uint32_t>(message->outcome)) << companion_notice(*message);
        started.push_back({message->name, std::get<std::uint32_t>(message->outcome), message->program,
                           message->start_mark});
    }
    ASSERT_EQ(started.size(), 1u);
    const auto child_text = wait_for_file(temp / "spot/child");
    ASSERT_TRUE(child_text);
    const auto child = static_cast<std::uint32_t>(std::stoul(*child_text));
    ASSERT_TRUE(running(child));

    GameEndFacts facts;
    facts.companions = {companion("Spotter", script, 0)};
    StartedCompanion elsewhere = started[0];
    elsewhere.start_mark = started[0].start_mark.value_or(0) + 1;  // the id, as if given to a later process
    (void)close_after_game(os(), facts, {elsewhere});
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(running(started[0].pid));

    const GameEndOutcome end = close_after_game(os(), facts, started);
    EXPECT_TRUE(end.still_running.empty());
    EXPECT_TRUE(gone_within(started[0].pid, 60s)) << "the script was not closed";
    EXPECT_TRUE(gone_within(child, 60s)) << "what the script started was not closed";
    close_for_good(started[0].pid);
    close_for_good(child);
}

// The fake machine, except that programs really start.
using test::StartingOs;

// A Steam with the game's prefix and a stand-in Proton that writes down how it was asked to run what
// (renamed in whole, so the test never reads it half written).
TEST(CompanionsStart, AWindowsCompanionRunsInTheGamesPrefixThroughItsProton) {
    TempFolder temp;
    StartingOs machine;
    const std::string steam = temp.make_folder("steam");
    machine.set_steam_folder(steam);
    temp.make_folder("steam/steamapps/compatdata/244210/pfx/drive_c/users/steamuser/Documents");
    temp.write("steam/steamapps/common/Proton 9.0/toolmanifest.vdf",
               "\"manifest\" { \"version\" \"2\" \"commandline\" \"/proton %verb%\" }");
    const std::string proton =
        temp.write("steam/steamapps/common/Proton 9.0/proton",
                   "#!/bin/sh\n{ for a in \"$@\"; do printf '[%s]' \"$a\"; done; printf '\\n%s\\n%s\\n%s\\n' "
                   "\"$STEAM_COMPAT_DATA_PATH\" \"$STEAM_COMPAT_CLIENT_INSTALL_PATH\" \"$SteamAppId\"; } > "
                   "proton.part && mv proton.part proton.log\n");
    std::filesystem::permissions(proton, std::filesystem::perms::owner_all);

    const std::string hud = temp.write("tools/hud.exe", std::string("MZ\x90\0", 4));
    auto pid = spawn_program(machine, companion("HUD", hud, 0, "--port 9000"));
    ASSERT_TRUE(pid) << pid.error().text;
    EXPECT_EQ(wait_for_file(temp / "tools/proton.log"), "[run][" + hud + "][--port][9000]\n" +
                                                            (temp / "steam/steamapps/compatdata/244210") +
                                                            "\n" + steam + "\n244210\n");

    // A program of this machine starts as it is, whatever its name.
    const std::string native = companion_copy(temp, "native");
    const std::string named = platform::join(temp / "native", "native.exe");
    std::filesystem::rename(native, named);
    auto native_pid = spawn_program(machine, companion("Native", named, 0));
    ASSERT_TRUE(native_pid) << native_pid.error().text;
    ASSERT_TRUE(wait_for_file(temp / "native/started.txt"));
    close_for_good(*native_pid);

    // Without a Proton the Windows program is not tried, and the line says why.
    std::filesystem::remove_all(temp / "steam/steamapps/common");
    EXPECT_EQ(spawn_program(machine, companion("HUD", hud, 0)).error().text,
              "HUD: Start Assetto Corsa once from Steam: that installs the Proton it runs with.");
}

// In a player's Steam home: Steam's environment and the driver's assignments, not the game's wrapper or
// arguments.
TEST(CompanionsStart, AWindowsCompanionHasSteamsEnvironment) {
    test::SteamHome home("PROTON_LOG=1 gamemoderun %command% -fps 60");
    const std::string hud = home.root.write("tools/hud.exe", std::string("MZ\x90\0", 4));
    auto pid = spawn_program(home.os, companion("HUD", hud, 0, "--port 9000"));
    ASSERT_TRUE(pid) << pid.error().text;
    const auto log = wait_for_file(home.root / "tools/proton.log");
    ASSERT_TRUE(log);
    EXPECT_TRUE(log->starts_with("argument run\nargument " + hud + "\nargument --port\nargument 9000\n"))
        << *log;
    for (const std::string& line : std::vector<std::string>{
             "\nSTEAM_COMPAT_APP_ID=244210\n", "\nSTEAM_COMPAT_DATA_PATH=" + home.prefix + "\n",
             "\nSTEAM_COMPAT_INSTALL_PATH=" + home.game + "\n",
             "\nSTEAM_COMPAT_TOOL_PATHS=" + home.proton + ":" + home.runtime + "\n",
             "\nSTEAM_COMPAT_SHADER_PATH=" + home.library + "/steamapps/shadercache/244210\n",
             "\nSTEAM_COMPAT_CLIENT_INSTALL_PATH=" + home.steam + "\n", std::string("\nPROTON_LOG=1\n")})
        EXPECT_NE(log->find(line), std::string::npos) << line << *log;
    EXPECT_EQ(log->find("WRAPPED_BY"), std::string::npos) << *log;
}
#endif

}  // namespace
}  // namespace vd::instance
