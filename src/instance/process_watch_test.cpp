#include "instance/process_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "instance/outside_programs.h"
#include "platform/fake/eventually.h"
#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"

namespace vd::instance {
namespace {

using namespace std::chrono_literals;
using platform::ProcessInfo;

TEST(ProcessWatch, NamesMatchIgnoringAsciiCaseOnly) {
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"steam.exe", "steam.exe", true},
        {"STEAM.EXE", "steam.exe", true},
        {"Steam.exe", "steam.exe", true},
        {"steam.exe ", "steam.exe", false},
        {"steam", "steam.exe", false},
        {"\xC3\x89t.exe", "\xC3\xA9t.exe", false},
        {"\xC3\x89t.exe", "\xC3\x89t.exe", true},
    };
    for (const auto& [name, wanted, match] : cases)
        EXPECT_EQ(program_name_matches(name, wanted), match) << name;
}

TEST(ProcessWatch, ReportsSteamTheGameAndTheFirstEngineer) {
    platform::FakeOs os;
    os.set_processes({{10, "Steam.exe", ""}, {20, "Lapwise.exe", ""}, {21, "lapwise.exe", ""}});
    EXPECT_EQ(look_at_processes(os, "lapwise.exe"), (RunningPrograms{true, false, 20}));
    EXPECT_EQ(look_at_processes(os, std::nullopt), (RunningPrograms{true, false, std::nullopt}));
    os.set_processes({{30, "acs.exe", ""}});
    EXPECT_EQ(look_at_processes(os, "lapwise.exe"), (RunningPrograms{false, true, std::nullopt}));
    EXPECT_EQ(os.process_snapshots(), 3);  // one walk of the machine's processes per report
}

TEST(ProcessWatch, SteamIsKnownByWhatItIs) {
    const std::tuple<ProcessInfo, bool> cases[] = {
        {{1, "steam.exe", "C:\\Program Files (x86)\\Steam\\steam.exe"}, true},
        {{2, "steam", "/home/p/.local/share/Steam/ubuntu12_32/steam"}, true},
        {{3, "steam", "/home/p/.var/app/com.valvesoftware.Steam/.local/share/Steam/ubuntu12_32/steam"}, true},
        {{4, "steam", "/usr/games/steam"}, false},  // the script that starts the client
        {{5, "steam", ""}, false},
        {{6, "steamwebhelper", "/home/p/.local/share/Steam/ubuntu12_32/steamwebhelper"}, false},
        {{7, "Steam", "/home/p/.local/share/Steam/ubuntu12_32/Steam"}, false},
    };
    for (const auto& [process, steam] : cases)
        EXPECT_EQ(is_steam_client(process), steam) << process.exe_path;
}

// Counts the sleeps of a manual clock: the watcher's wake-ups.
class CountingClock final : public Clock {
  public:
    TimePoint now() const override { return clock.now(); }
    void sleep_for(Duration duration) override {
        ++sleeps;
        clock.sleep_for(duration);
    }
    bool sleep_for(Duration duration, std::stop_token stop) override {
        ++sleeps;
        return clock.sleep_for(duration, std::move(stop));
    }
    ManualClock clock;
    std::atomic<int> sleeps{0};
};

TEST(ProcessWatch, WakesOncePerCycleAndRepeatsWaitAsOne) {
    platform::FakeOs os;
    CountingClock clock;
    auto [tx, rx] = channel<RunningPrograms>();
    auto slot = std::make_shared<EngineerNameSlot>();
    std::jthread watcher([&, tx = std::move(tx)](std::stop_token stop) {
        watch_processes(os, tx, slot, {}, clock, k_watch_period, std::move(stop));
    });
    // Nothing takes the reports for a hundred cycles.
    while (clock.clock.slept() < 100 * k_watch_period)
        std::this_thread::yield();
    watcher.request_stop();
    watcher.join();
    const int cycles = os.process_snapshots();
    EXPECT_GE(cycles, 100);
    EXPECT_LE(clock.sleeps, cycles);
    std::size_t waiting = 0;
    while (rx.try_receive())
        ++waiting;
    EXPECT_EQ(waiting, 1u);
}

TEST(ProcessWatch, AStopEndsTheWaitBetweenCycles) {
    platform::FakeOs os;
    auto [tx, rx] = channel<RunningPrograms>();
    auto slot = std::make_shared<EngineerNameSlot>();
    std::jthread watcher([&, tx = std::move(tx)](std::stop_token stop) {
        watch_processes(os, tx, slot, {}, real_clock(), std::chrono::hours(1), std::move(stop));
    });
    EXPECT_TRUE(rx.receive());
    // Joined by the jthread: a watcher still sleeping out its hour would hold the test until it times out.
}

TEST(ProcessWatch, EngineerNameIsTheLastPartOfItsPath) {
    EXPECT_EQ(engineer_name_of("/opt/lapwise/Lapwise.exe"), "Lapwise.exe");
    EXPECT_EQ(engineer_name_of(std::nullopt), std::nullopt);
    EXPECT_EQ(engineer_name_of(""), std::nullopt);
    EXPECT_EQ(engineer_name_of("/opt/.."), std::nullopt);
    EXPECT_EQ(engineer_name_of("/opt/caf\xE9.exe"), "caf\xEF\xBF\xBD.exe");
}

TEST(ProcessWatch, ReportsEveryCycleAndAsksForAFrameOnlyOnChange) {
    platform::FakeOs os;
    ManualClock clock;
    auto [tx, rx] = channel<RunningPrograms>();
    auto slot = std::make_shared<EngineerNameSlot>();
    std::atomic<int> repaints{0};
    std::thread watcher([&, tx = std::move(tx)] {
        watch_processes(
            os, tx, slot, [&] { ++repaints; }, clock, k_watch_period);
    });

    auto first = rx.receive();
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, RunningPrograms{});
    // The same report keeps coming while nothing changes.
    EXPECT_EQ(rx.receive(), RunningPrograms{});
    os.set_processes({{77, "acs.exe", ""}, {78, "Lapwise.exe", ""}});
    slot->set("lapwise.exe");
    std::optional<RunningPrograms> report;
    do {
        report = rx.receive();
    } while (report && report->engineer_pid != 78u);
    EXPECT_EQ(report, (RunningPrograms{false, true, 78}));

    rx = Receiver<RunningPrograms>();  // the application is gone
    watcher.join();
    EXPECT_LE(repaints, 3);  // the first report, and the one or two changes (game, then engineer)
    EXPECT_GE(repaints, 2);
    EXPECT_GE(clock.slept(), 2 * k_watch_period);
}

#ifndef _WIN32
// The machine's own list of processes, narrowed to the programs the test started: the same names run by
// anything else on the machine (a player's real game, another test's stand-in) are not the test's to see.
class StartedPrograms final : public platform::FakeOs {
  public:
    std::vector<ProcessInfo> processes() const override {
        auto all = platform::real_os().processes();
        std::erase_if(
            all, [&](const ProcessInfo& p) { return std::ranges::find(started, p.pid) == started.end(); });
        return all;
    }
    Result<std::uint32_t> start_detached(const platform::StartRequest& request) override {
        auto pid = platform::real_os().start_detached(request);
        if (pid) started.push_back(*pid);
        return pid;
    }
    Result<void> ask_to_close(std::uint32_t pid) override { return platform::real_os().ask_to_close(pid); }

    std::vector<std::uint32_t> started;
};

TEST(ProcessWatch, SeesARealProgramComeAndGo) {
    platform::TempFolder temp;
    // A program whose file name is the game's (copies keep the program's mode).
    const std::string game = temp / "acs.exe";
    ASSERT_TRUE(platform::copy_file("/bin/sleep", game));
    StartedPrograms os;

    auto pid = os.start_detached({game, {"300"}, {}, ""});
    ASSERT_TRUE(pid) << pid.error().text;
    EXPECT_TRUE(platform::eventually([&] { return look_at_processes(os, std::nullopt).game_running; }));
    EXPECT_EQ(find_process(os, "ACS.EXE"), *pid);

    auto closed = close_program_and_wait(os, *pid);
    EXPECT_TRUE(closed) << closed.error().text;
    EXPECT_TRUE(platform::eventually([&] { return !look_at_processes(os, std::nullopt).game_running; }));
}

// A program laid out as Steam's Linux client is, in a home of its own.
TEST(ProcessWatch, SeesTheNativeSteamClient) {
    platform::TempFolder home;
    const std::string client = home.make_folder(".local/share/Steam/ubuntu12_32") + "/steam";
    ASSERT_TRUE(platform::copy_file("/bin/sleep", client));
    StartedPrograms os;
    auto pid = os.start_detached({client, {"300"}, {}, ""});
    ASSERT_TRUE(pid) << pid.error().text;
    EXPECT_TRUE(platform::eventually([&] { return look_at_processes(os, std::nullopt).steam_running; }));
    (void)os.ask_to_close(*pid);
}

#endif

TEST(ProcessWatch, DroppingTheWatchStopsItsThreadBeforeTheMachineGoes) {
    auto os = std::make_unique<platform::FakeOs>();
    ManualClock clock;
    {
        ProcessWatch watch = start_process_watch(*os, {}, clock);
        EXPECT_TRUE(watch.reports.receive());
    }
    os.reset();  // a thread still looking at the machine would read freed memory here
}

}  // namespace
}  // namespace vd::instance
