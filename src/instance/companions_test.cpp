/*
 * Pins down the companion rules with a fake system, a hand-driven clock and throwaway folders, so
 * no real program runs and no test really waits. The early tests call the worker's body directly
 * on the test's own thread, which makes start times and messages exact. The game-start tests go
 * through a real worker thread, so they must wait for it to finish before they read what the fake
 * system recorded. The game-end tests feed process tables to the closing rules and look at which
 * close requests come out. Most rules are laid out as tables of cases, one row for each way a
 * decision can go.
 */
#include "instance/companions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"
#include "platform/paths.h"

namespace vd::instance {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

// Leaves the enabled and close-with-game flags at their defaults. Tests that don't set them count
// on both being on, so a changed default shows up here as missing starts or missing closes.
kept::Companion companion(std::string name, std::string path, float delay = 0, std::string args = "") {
    kept::Companion c;
    c.name = std::move(name);
    c.path = std::move(path);
    c.delay = delay;
    c.args = std::move(args);
    return c;
}

// A fake machine that notes when, by the test's clock, each program was started; it can also play a newer
// game start arriving right after a given number of starts.
class TimedOs : public platform::FakeOs {
  public:
    // Keeps a reference to the clock, so the clock has to be declared before this object and
    // outlive it.
    explicit TimedOs(Clock& clock) : clock_(clock) {}
    // The time is taken before the start and the stop is requested after it. The start that
    // triggers the replacement therefore still succeeds and gets its message; only the ones after
    // it are cut off.
    Result<std::uint32_t> start_detached(const platform::StartRequest& request) override {
        at.push_back(clock_.now());
        auto started = FakeOs::start_detached(request);
        if (replace_after && at.size() == *replace_after) replacement.request_stop();
        return started;
    }
    // One entry per call, whether the start succeeds or not. A companion whose file is missing is
    // turned away before the system is asked, so it leaves no entry.
    std::vector<Clock::TimePoint> at;
    std::optional<std::size_t> replace_after;
    // Takes effect only where a test passes its token to start_companions.
    std::stop_source replacement;

  private:
    Clock& clock_;
};

// Takes what is already in the channel and does not wait for more. That is enough only because
// start_companions has returned by the time this is called.
std::vector<CompanionStarted> drain(Receiver<CompanionStarted>& receiver) {
    std::vector<CompanionStarted> out;
    while (auto got = receiver.try_receive())
        out.push_back(std::move(*got));
    return out;
}

TEST(Companions, DelaysAreClampedToTwoMinutes) {
    const float inf = std::numeric_limits<float>::infinity();
    // Both infinities clamp like ordinary numbers, but NaN fails every comparison, so a plain
    // clamp would hand it through as the pause. The expected values are compared exactly, which
    // works because 2.5 has an exact binary form.
    const std::pair<float, double> cases[] = {{-5.0f, 0.0},  {300.0f, 120.0}, {2.5f, 2.5}, {0.0f, 0.0},
                                              {120.0f, 120}, {-inf, 0.0},     {inf, 120},  {NAN, 0.0}};
    for (const auto& [delay, wait] : cases)
        EXPECT_EQ(companion_delay(delay), wait) << delay;
}

TEST(Companions, PausesAddUpAndEachStartIsAnnounced) {
    platform::TempFolder temp;
    ManualClock clock;
    TimedOs os(clock);
    const std::string dash = temp.write("tools/dash.exe", "x");
    const std::string spotter = temp.write("spotter/spot.exe", "x");
    const auto begin = clock.now();
    auto [sender, receiver] = channel<CompanionStarted>();
    // Pauses of 10, 0, 5 and -5 seconds: the negative one counts as 0, so the starts fall at 10,
    // 10 and 15 seconds. The last program does not exist, which is why four companions give three
    // starts but four messages.
    start_companions(
        os, clock,
        {companion("Dash", dash, 10), companion("Spotter", spotter, 0, "--profile \"Sam Rider\""),
         companion("Dash again", dash, 5), companion("Gone", temp / "gone.exe", -5)},
        sender);

    ASSERT_EQ(os.at.size(), 3u);
    EXPECT_EQ(os.at[0] - begin, 10s);
    EXPECT_EQ(os.at[1] - begin, 10s);
    EXPECT_EQ(os.at[2] - begin, 15s);
    // The total slept equals the time of the last start, so nothing is waited for after it.
    EXPECT_EQ(clock.slept(), 15s);

    const auto started = os.started();
    EXPECT_EQ(started[0].program, dash);
    EXPECT_EQ(started[0].working_folder, temp / "tools");
    // The quotation marks stay in the words and do not hold "Sam Rider" together.
    EXPECT_THAT(started[1].args, ElementsAre("--profile", "\"Sam", "Rider\""));
    EXPECT_EQ(started[1].working_folder, temp / "spotter");
    EXPECT_FALSE(started[1].keep_streams);

    const auto messages = drain(receiver);
    ASSERT_EQ(messages.size(), 4u);
    // The fake numbers its processes from 5000 in start order, so the third start is 5002. The
    // start mark is left out of the expected value and takes part in the comparison, so this also
    // expects that none was reported.
    EXPECT_EQ(messages[0], (CompanionStarted{"Dash", dash, 5000u}));
    EXPECT_EQ(messages[2], (CompanionStarted{"Dash again", dash, 5002u}));
    EXPECT_EQ(messages[3],
              (CompanionStarted{"Gone", temp / "gone.exe", temp / "gone.exe" + " is not there"}));
    EXPECT_EQ(companion_notice(messages[0]), "Dash started");
    EXPECT_EQ(companion_notice(messages[3]),
              "Gone did not start \u2014 " + temp / "gone.exe" + " is not there");
}

TEST(Companions, StartFailuresSayWhich) {
    platform::TempFolder temp;
    platform::FakeOs os;
    // A folder with a program's name must be refused like a missing file, before the system is
    // asked to run it.
    const std::string folder = temp.make_folder("Tools.exe");
    EXPECT_EQ(spawn_program(os, companion("Folder", folder)).error().text, folder + " is not there");
    // A lone E9 byte is not valid UTF-8. The message carries the replacement character (EF BF BD)
    // in its place, so the notice can be shown as text.
    EXPECT_EQ(spawn_program(os, companion("Bad", temp / "caf\xE9.exe")).error().text,
              temp / "caf\xEF\xBF\xBD.exe is not there");
    // This time the file exists, so the failure comes from the system and is reported under the
    // companion's name instead of its path.
    os.fail_starts("Permission denied");
    EXPECT_EQ(spawn_program(os, companion("Dash", temp.write("dash.exe", "x"))).error().text,
              "Dash: Permission denied");
    EXPECT_TRUE(os.started().empty());
}

TEST(Companions, ANewerStartEndsTheOlderWorkerButAClosedWindowDoesNot) {
    platform::TempFolder temp;
    const std::string dash = temp.write("dash.exe", "x");
    const std::vector<kept::Companion> three{companion("A", dash, 1), companion("B", dash, 1),
                                             companion("C", dash, 1)};
    {
        // Nobody listens any more: every program still starts.
        ManualClock clock;
        TimedOs os(clock);
        // The receiver is moved into an inner scope and destroyed there, which closes the channel
        // before the first message is sent.
        auto [sender, receiver] = channel<CompanionStarted>();
        { auto gone = std::move(receiver); }
        start_companions(os, clock, three, sender);
        EXPECT_EQ(os.at.size(), 3u);
    }
    {
        // Replaced after the first start: the rest are left to the newer worker.
        ManualClock clock;
        TimedOs os(clock);
        os.replace_after = 1;
        auto [sender, receiver] = channel<CompanionStarted>();
        // The stop arrives during the first of three starts: that one is finished and announced,
        // and B and C are not started.
        start_companions(os, clock, three, sender, os.replacement.get_token());
        EXPECT_EQ(os.at.size(), 1u);
        EXPECT_EQ(drain(receiver).size(), 1u);
    }
}

TEST(Companions, ArgumentsSplitAtAnyUnicodeWhiteSpace) {
    // Runs of blanks give no empty words, at the ends or in the middle. The wide cases are a
    // no-break space, an ideographic space and a line separator, each several bytes long in UTF-8,
    // so splitting byte by byte on ASCII blanks would miss them.
    const std::pair<std::string_view, std::vector<std::string>> cases[] = {
        {"", {}},
        {" \t\n ", {}},
        {"--profile \"Sam Rider\"", {"--profile", "\"Sam", "Rider\""}},
        {"\t-a\t\t-b  ", {"-a", "-b"}},
        {"one\u00A0two\u3000three\u2028four", {"one", "two", "three", "four"}},
        {"caf\xE9 \xC3", {"caf\xE9", "\xC3"}},  // bytes that are not text stay in their word
        {"\"a b\"", {"\"a", "b\""}},
    };
    for (const auto& [args, words] : cases)
        EXPECT_EQ(split_arguments(args), words) << args;
}

TEST(Companions, SameProgramByFileOrByStem) {
#ifdef _WIN32
    GTEST_SKIP() << "the fixture needs a symbolic link";
#endif
    platform::TempFolder temp;
    const std::string engineer = temp.write("Lapwise/lapwise.exe", "x");
    // The link shares neither stem nor extension with its target, so only resolving the file can
    // make the two match.
    std::filesystem::create_symlink(engineer, temp / "shortcut.bin");
    const std::string hidden = temp.write(".hidden", "x");
    struct Case {
        std::string a, b;
        bool same;
    };
    // Paths that don't exist can match by stem alone. Only the last extension is dropped:
    // "lapwise.old.exe" has the stem "lapwise.old" and differs from "lapwise", while ".hidden.txt"
    // has the stem ".hidden" and matches the file of that name.
    const Case cases[] = {
        {engineer, engineer, true},
        {temp / "shortcut.bin", engineer, true},                    // a link to it
        {temp / "Lapwise/../Lapwise/lapwise.exe", engineer, true},  // through ".."
        {"C:/Tools/LAPWISE.EXE", engineer, true},                   // the same stem in another case
        {"/elsewhere/lapwise", engineer, true},
        {"/elsewhere/lapwise.old.exe", engineer, false},
        {"/x/\xC3\x84rger.exe", "/y/\xC3\xA4rger.exe", true},  // non-ASCII case
        {"/x/\xCE\xA3\xCE\x91.exe", "/y/\xCF\x83\xCE\xB1.exe", true},
        {hidden, "/other/.hidden", true},  // a leading dot is no extension
        {hidden, "/other/.hidden.txt", true},
        {hidden, "/other/hidden", false},
        {"/x/..", "/y/..", true},
        {"/x/lapwise/", engineer, false},  // no file name
        {"", engineer, false},
        {engineer, "/x/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(same_program(c.a, c.b), c.same) << c.a << " | " << c.b;
}

// The order of the members matters. The folder comes first because later members write files into
// it, and the workers come after the clock and the fake system, so they are destroyed, and their
// thread joined, while both still exist.
struct StartWorld {
    platform::TempFolder temp;
    ManualClock clock;
    platform::FakeOs os;
    CompanionWorkers workers;
    GameStartFacts facts;
    std::string engineer = temp.write("Lapwise/lapwise.exe", "x");
    std::string dash = temp.write("Dash/dash.exe", "x");

    // The second companion is a different file from the engineer but has the same stem in another
    // case, so it counts as the engineer's own program. Its file is really written, since a
    // missing one would be left out for the wrong reason.
    StartWorld() {
        facts.engineer_path = engineer;
        facts.companions = {companion("Dash", dash), companion("Engineer", temp / "Other/LapWise.EXE")};
        temp.write("Other/LapWise.EXE", "x");
    }
    // The programs the worker started, after it has ended.
    std::vector<std::string> started_companions() {
        // The worker adds to the fake's list from its own thread; reading the list before the wait
        // could miss starts or race with them.
        workers.wait_for_all();
        std::vector<std::string> names;
        for (const auto& request : os.started())
            names.push_back(std::string(platform::file_name(request.program)));
        return names;
    }
};

TEST(Companions, TheEngineerNeverRunsTwice) {
    struct Case {
        const char* what;
        bool running, start_with_game, mention;
        std::vector<std::string> started;
        bool engineer_started;
    };
    // Where the engineer is started or already runs, the companion "LapWise.EXE" is dropped. Where
    // it is neither, that companion starts like any other. In the first row the engineer leads the
    // list because it is started before the companions are handed to the worker.
    const Case cases[] = {
        {"started with the game", false, true, true, {"lapwise.exe", "dash.exe"}, true},
        {"already running", true, true, true, {"dash.exe"}, false},
        {"left to the driver", false, false, true, {"dash.exe", "LapWise.EXE"}, false},
        {"not mentioned", false, true, false, {"dash.exe", "LapWise.EXE"}, false},
    };
    for (const Case& c : cases) {
        StartWorld w;
        w.facts.engineer_running = c.running;
        w.facts.start_engineer_with_game = c.start_with_game;
        w.facts.mention_the_engineer = c.mention;
        const GameStartOutcome outcome = start_engineer_and_companions(w.os, w.clock, w.workers, w.facts);
        EXPECT_EQ(outcome.engineer_started, c.engineer_started) << c.what;
        EXPECT_EQ(w.started_companions(), c.started) << c.what;
        EXPECT_TRUE(outcome.starts.has_value()) << c.what;
        EXPECT_FALSE(outcome.launch_message) << c.what;
    }
    {
        // The engineer is started as it is: no arguments, the launcher's own folder.
        StartWorld w;
        (void)start_engineer_and_companions(w.os, w.clock, w.workers, w.facts);
        w.workers.wait_for_all();
        const auto request = w.os.started().at(0);
        EXPECT_EQ(request.program, w.engineer);
        EXPECT_TRUE(request.args.empty());
        // An empty working folder means none was asked for; companions, by contrast, run in the
        // folder that holds them.
        EXPECT_EQ(request.working_folder, "");
    }
}

TEST(Companions, DisabledOnesStayOutAndANothingToStartKeepsTheReceiver) {
    StartWorld w;
    // Without a path the engineer cannot be started either, so the empty list below covers every
    // possible start.
    w.facts.engineer_path.reset();
    for (auto& c : w.facts.companions)
        c.enabled = false;
    const GameStartOutcome outcome = start_engineer_and_companions(w.os, w.clock, w.workers, w.facts);
    EXPECT_FALSE(outcome.starts);
    // Also shows that waiting returns when no worker was ever created.
    EXPECT_TRUE(w.started_companions().empty());
}

TEST(Companions, TheWindowStaysOpenWhileItHasWorkOrSomethingToSay) {
    struct Case {
        const char* what;
        bool close_when_driving, copying, engineer_fails;
        bool closes;
        std::optional<std::string> message;
    };
    const std::string stays(k_window_stays_for_copy);
    // A copy under way outranks a failed engineer, so only one message is ever shown. With the
    // setting off the window stays open and nothing needs explaining.
    const Case cases[] = {
        {"kept open by the setting", false, false, false, false, std::nullopt},
        {"closed once the game is up", true, false, false, true, std::nullopt},
        {"a copy under way", true, true, false, false, stays},
        {"a copy under way, the engineer failed too", true, true, true, false, stays},
        {"the engineer failed", true, false, true, false, "would not start: no luck"},
    };
    for (const Case& c : cases) {
        StartWorld w;
        w.facts.close_when_driving = c.close_when_driving;
        w.facts.copy_under_way = c.copying;
        // This makes the companions fail as well, but their failures travel as worker messages and
        // do not touch the launch message checked here.
        if (c.engineer_fails) w.os.fail_starts("no luck");
        const GameStartOutcome outcome = start_engineer_and_companions(w.os, w.clock, w.workers, w.facts);
        EXPECT_EQ(outcome.close_window, c.closes) << c.what;
        // The full message begins with a temporary path known only at run time, so the row holds
        // just its ending and the path is put in front here.
        if (c.message && c.message->starts_with("would")) {
            EXPECT_EQ(outcome.launch_message, w.engineer + " would not start: no luck") << c.what;
        } else {
            EXPECT_EQ(outcome.launch_message, c.message) << c.what;
        }
        EXPECT_FALSE(outcome.engineer_started && c.engineer_fails) << c.what;
    }
}

TEST(Companions, GameEndRulesPickWhatCloses) {
    auto listed = [](std::string name, std::string path, bool close) {
        kept::Companion c = companion(std::move(name), std::move(path));
        c.close_with_game = close;
        return c;
    };
    // The two entries named "Dash" disagree on purpose: the first one decides, so "Dash" closes.
    const std::vector<kept::Companion> list{
        listed("Dash", "/t/dash.exe", true), listed("Dash", "/t/dash2.exe", false),
        listed("Kept", "/t/kept.exe", false), listed("Engineer", "/t/Lapwise.exe", true)};
    const std::optional<std::string> engineer = "/opt/lapwise.exe";
    struct Case {
        const char* name;
        std::optional<std::string> engineer;
        bool close_engineer_on_exit;
        bool closes;
    };
    const Case cases[] = {
        {"Removed", engineer, false, true}, {"Dash", engineer, false, true},  // the first of its name
        {"Kept", engineer, true, false},    {"Engineer", engineer, false, false},
        {"Engineer", engineer, true, true}, {"Engineer", std::nullopt, false, true},
        {"dash", engineer, false, true},  // names are matched byte for byte
    };
    for (const Case& c : cases) {
        // The started path matches no listed program. The "Engineer" row that stays open therefore
        // proves that the listed companion's path, not the started one, is compared with the
        // engineer's.
        EXPECT_EQ(closes_with_game(list, {c.name, 1, "/t/x.exe"}, c.engineer, c.close_engineer_on_exit),
                  c.closes)
            << c.name << " " << c.close_engineer_on_exit;
    }

    // All three conditions hold here; each line below takes away one of them.
    EXPECT_TRUE(closes_engineer(true, true, 77));
    EXPECT_FALSE(closes_engineer(false, true, 77));
    EXPECT_FALSE(closes_engineer(true, false, 77));
    EXPECT_FALSE(closes_engineer(true, true, std::nullopt));

    EXPECT_EQ(game_closed_notice(std::nullopt), "Assetto Corsa closed");
    EXPECT_EQ(game_closed_notice(Result<void>{}), "Assetto Corsa closed, and the engineer with it");
    EXPECT_EQ(game_closed_notice(Result<void>(fail("could not ask it to close: denied"))),
              "Assetto Corsa closed; the engineer did not: could not ask it to close: denied");
}

TEST(Companions, GameEndClosesOnlyWhatStillRunsItsProgram) {
    platform::FakeOs os;
    // These processes carry no start marks, so the file name decides whether an id still belongs
    // to the program that was started. Id 13 is absent from the table, as if that program had
    // already ended.
    os.set_processes(
        {{10, "dash.exe", ""}, {11, "kept.exe", ""}, {12, "notepad.exe", ""}, {20, "lapwise.exe", ""}});
    GameEndFacts facts;
    facts.companions = {companion("Dash", "/t/dash.exe"), companion("Kept", "/t/kept.exe"),
                        companion("Reused", "/t/reused.exe")};
    facts.companions[1].close_with_game = false;
    facts.engineer_path = "/opt/lapwise.exe";
    facts.engineer_started = true;
    facts.engineer_pid = 20;
    facts.close_engineer_on_exit = true;

    GameEndOutcome end =
        close_after_game(os, facts,
                         {{"Dash", 10, "/t/dash.exe"},
                          {"Kept", 11, "/t/kept.exe"},
                          {"Reused", 12, "/t/reused.exe"},  // its id now runs another program
                          {"Removed", 13, "/t/removed.exe"}});
    EXPECT_EQ(end.notice, "Assetto Corsa closed, and the engineer with it");
    // Only two requests for five candidates: the engineer first, then Dash. Kept has its setting
    // off, id 12 now runs another program, and id 13 is gone.
    ASSERT_EQ(os.close_requests().size(), 2u);
    EXPECT_EQ(os.close_requests()[0].pid, 20u);
    EXPECT_EQ(os.close_requests()[1].pid, 10u);
    // Only the companion left running by choice is carried over. Those closed, reused or gone are
    // forgotten, so a later game end cannot act on a stale id.
    EXPECT_EQ(end.still_running, (std::vector<StartedCompanion>{{"Kept", 11, "/t/kept.exe"}}));

    // Turned on afterwards, the next game end closes it.
    facts.companions[1].close_with_game = true;
    // Plays the caller's part of clearing the flag. The watcher still reports id 20, yet the
    // engineer is neither closed again nor mentioned.
    facts.engineer_started = false;
    end = close_after_game(os, facts, end.still_running);
    EXPECT_EQ(end.notice, "Assetto Corsa closed");
    EXPECT_TRUE(end.still_running.empty());
    // The fake's requests pile up across both game ends, so the newest is the one to look at.
    EXPECT_EQ(os.close_requests().back().pid, 11u);

    // The engineer that does not close says why.
    os.set_processes({{20, "lapwise.exe", ""}});
    os.fail_closes("Access is denied");
    facts.engineer_started = true;
    end = close_after_game(os, facts, {});
    EXPECT_EQ(end.notice,
              "Assetto Corsa closed; the engineer did not: could not ask it to close: Access is denied");
}

}  // namespace
}  // namespace vd::instance
