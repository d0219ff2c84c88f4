// Writing race.ini and starting the game for real: a stand-in acs.exe (and, on Linux, stand-ins for
// Proton and its runtime) log what they were started with.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <variant>

#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "session/game_start.h"
#include "session/race_ini.h"

namespace vd::session {
namespace {

using namespace std::chrono_literals;
using platform::FileKind;
using platform::TempFolder;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A made-up machine whose program starts are real.
class StartingOs : public platform::FakeOs {
  public:
    // Counts before passing the request on, so an attempt the system refuses counts too. A test
    // that expects 0 starts therefore shows the code gave up before asking for a process at all.
    Result<std::uint32_t> start_detached(const platform::StartRequest& request) override {
        ++starts;
        return platform::real_os().start_detached(request);
    }
    int starts = 0;
};

std::string fake_game_program() {
    const std::string tests = std::string(platform::parent_folder(platform::real_os().own_executable()));
    return platform::join(tests, VD_FAKE_GAME_NAME);
}

// The text a started program wrote into `path`, once it is there.
std::optional<std::string> wait_for_file(const std::string& path) {
    // The start is detached, so there is no process to wait on and the file is polled every 20 ms
    // for up to a minute. The steady clock keeps the limit right if the system time is changed.
    // The first successful read is returned, so the file has to be complete once it can be read
    // under this name.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (platform::file_kind(path) == FileKind::File) {
            if (auto text = platform::read_file(path)) return *text;
        }
        std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
}

// Splits at newlines without adding an empty last line: "a\nb\n" gives "a" and "b", "a\n\nb" gives
// "a", "" and "b", and empty text gives no lines.
std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        // Text without a final newline ends here. Going on would be endless, because npos + 1
        // wraps to 0 and nothing would be removed from the front.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Builds the same session on each call, so a test can start with one copy and compare the written
// text with another.
Session a_race() {
    Session s;
    s.kind = kept::SessionKind::Race;
    s.track = "vd_ring";
    s.car = "vd_gt";
    s.skin = "a";
    s.driver_name = "Sam Rider";
    s.opponents = {{"vd_gt", "b", "A. Halvorsen"}};
    return s;
}

// A game folder with the stand-in acs.exe, and where its Documents folder is: on Linux a Steam folder
// with a game prefix (Proton is added by each test), on Windows a configured folder.
struct Rig {
    // Members are initialised in the order they are declared, and game and steam are built from
    // root, so root has to stay above them.
    TempFolder root;
    StartingOs os;
    std::string game = root.make_folder("game");
    std::string steam = root / "steam";
    std::optional<std::string> configured;

    Rig() {
        // A failed copy is reported with EXPECT because the fatal ASSERT macros return from the
        // function, which a constructor does not allow.
        auto copied = platform::copy_file(fake_game_program(), platform::join(game, "acs.exe"));
        EXPECT_TRUE(copied) << copied.error().text;
#ifdef _WIN32
        configured = root.make_folder("Documents");
#else
        os.set_steam_folder(root.make_folder("steam"));
        // This folder is the game's Proton prefix. Without it a start is refused, which the "no
        // prefix" case brings about by deleting compatdata.
        root.make_folder("steam/steamapps/compatdata/244210/pfx/drive_c/users/steamuser/Documents");
#endif
        // Leaves the full path of race.ini beside acs.exe. It has to come after the branches
        // above: on Windows race_ini() dereferences configured, which must be set by then.
        root.write("game/race_ini.where", race_ini());
    }

    // On Linux the answer stays inside the prefix even when a test sets configured, so race_ini()
    // keeps pointing at the place where the session is expected.
    std::string documents() const {
#ifdef _WIN32
        return *configured;
#else
        return root / "steam/steamapps/compatdata/244210/pfx/drive_c/users/steamuser/Documents";
#endif
    }
    std::string race_ini() const { return platform::join(documents(), "Assetto Corsa/cfg/race.ini"); }

    std::expected<void, LaunchError> start(const Session& session = a_race()) {
        return write_race_ini_and_start(os, game, session, configured);
    }

    // A stand-in tool in a folder of the Steam tree: logs its name and arguments into tools.log in the
    // working folder, then runs what it was asked to run.
    void tool(const std::string& folder, const std::string& commandline, const std::string& program,
              const std::string& runs, const std::string& extra_manifest = "") const {
        // In commandline the leading slash stands for the tool's own folder and %verb% is filled
        // in at the start: "/proton %verb%" shows up in the logs as the proton script called with
        // waitforexitandrun.
        root.write("steam/" + folder + "/toolmanifest.vdf",
                   "\"manifest\"\n{\n  \"version\" \"2\"\n  \"commandline\" \"" + commandline + "\"\n" +
                       extra_manifest + "}\n");
        // Each run appends one line, the folder and then each argument in brackets, so a path with
        // spaces still reads as one argument. The line is written before the next program runs, so
        // an outer tool stands above the one it wraps. The log's name is relative, so it lands in
        // the game folder only if the tool was started there.
        std::string script = root.write("steam/" + folder + "/" + program,
                                        "#!/bin/sh\n{ printf '%s' '" + folder +
                                            "'; for a in \"$@\"; do printf ' [%s]' \"$a\"; done; "
                                            "printf '\\n'; } >> tools.log\n" +
                                            runs + "\n");
        // The script is started as a program, which needs the execute permission that a plainly
        // written file lacks.
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
    void proton(const std::string& name, const std::string& extra_manifest = "") const {
        tool("steamapps/common/" + name, "/proton %verb%", "proton", "exec \"$2\"", extra_manifest);
    }
    void runtime() const {
        // The manifest links app id 1628350 to an install folder. A Proton whose own manifest has
        // require_tool_appid with that id is matched to the runtime through it.
        root.write(
            "steam/steamapps/appmanifest_1628350.acf",
            "\"AppState\"\n{\n \"appid\" \"1628350\"\n \"installdir\" \"SteamLinuxRuntime_sniper\"\n}\n");
        // The loop drops arguments up to "--" and one more shift drops the "--" itself. From
        // "--verb=waitforexitandrun -- proton waitforexitandrun acs.exe" it runs "proton
        // waitforexitandrun acs.exe".
        tool("steamapps/common/SteamLinuxRuntime_sniper", "/_v2-entry-point --verb=%verb% --",
             "_v2-entry-point", "while [ \"$1\" != -- ]; do shift; done; shift; exec \"$@\"");
    }
    void mapping(const std::string& entries) const {
        root.write("steam/config/config.vdf",
                   "\"InstallConfigStore\"\n{\n \"Software\"\n {\n  \"valve\"\n  {\n   \"Steam\"\n   {\n"
                   "    \"CompatToolMapping\"\n    {\n" +
                       entries + "    }\n   }\n  }\n }\n}\n");
    }
    // One entry for mapping(), which takes several joined together. App "244210" is the game's own
    // choice and app "0" the default for games without one.
    static std::string mapped(const std::string& app, const std::string& tool) {
        return "     \"" + app + "\" { \"name\" \"" + tool + "\" \"config\" \"\" \"priority\" \"250\" }\n";
    }

    // Also the point where a test and the detached game meet: once it returns with text, the tools
    // in front of the game have written their lines. After a timeout it reports a failure and
    // returns no lines, so callers check the size before indexing.
    std::vector<std::string> started_log() const {
        auto text = wait_for_file(platform::join(game, "started.txt"));
        EXPECT_TRUE(text) << "the game did not start";
        return lines_of(text.value_or(""));
    }
    // Does not wait, so call started_log() first. A missing log gives no lines.
    std::vector<std::string> tools_log() const {
        return lines_of(platform::read_file(platform::join(game, "tools.log")).value_or(""));
    }
};

// The lines of started.txt up to race.ini, and race.ini itself.
void expect_started_as_the_game(const Rig& rig, const Session& session) {
    const std::vector<std::string> log = rig.started_log();
    // A fatal check, since the lines below index up to log[6]. It leaves this helper but not the
    // calling test.
    ASSERT_GE(log.size(), 7u);
    EXPECT_EQ(log[0], "arguments 0");
    // The prefix "folder " is 7 characters long. The && keeps substr from running on a line that
    // does not begin with it.
    EXPECT_TRUE(log[1].starts_with("folder ") && platform::paths_equal(log[1].substr(7), rig.game)) << log[1];
    EXPECT_EQ(log[2], "SteamAppId 244210");
    EXPECT_EQ(log[3], "SteamGameId 244210");
#ifdef _WIN32
    EXPECT_EQ(log[4], "STEAM_COMPAT_DATA_PATH (none)");
    EXPECT_EQ(log[5], "STEAM_COMPAT_CLIENT_INSTALL_PATH (none)");
#else
    EXPECT_EQ(log[4], "STEAM_COMPAT_DATA_PATH " + (rig.root / "steam/steamapps/compatdata/244210"));
    EXPECT_EQ(log[5], "STEAM_COMPAT_CLIENT_INSTALL_PATH " + rig.steam);
#endif
    EXPECT_EQ(log[6], "race.ini");
    const std::string text = platform::read_file(platform::join(rig.game, "started.txt")).value_or("");
    // Skips the 9 characters of "race.ini\n" to reach the session text the started program logged.
    // Matching it shows race.ini was in place before the game ran; the next check compares the
    // file on disk.
    EXPECT_EQ(text.substr(text.find("race.ini\n") + 9), race_ini_text(session));
    EXPECT_EQ(platform::read_file(rig.race_ini()).value_or(""), race_ini_text(session));
}

#ifdef _WIN32
TEST(RaceIniStart, StartsTheGameFromItsFolderWithTheSteamIds) {
    Rig rig;
    auto started = rig.start();
    ASSERT_TRUE(started) << launch_error_text(started.error());
    expect_started_as_the_game(rig, a_race());
}
#else
TEST(RaceIniStart, StartsTheGameThroughTheProtonMappedToIt) {
    Rig rig;
    rig.proton("Proton 8.0");
    rig.proton("Proton 9.0");
    // Both Protons are installed and mapped, so only the rule that the game's own entry beats the
    // default "0" leads to 8.0.
    rig.mapping(Rig::mapped("244210", "proton_8") + Rig::mapped("0", "proton_9"));
    auto started = rig.start();
    ASSERT_TRUE(started) << launch_error_text(started.error());
    expect_started_as_the_game(rig, a_race());
    EXPECT_THAT(rig.tools_log(), ElementsAre("steamapps/common/Proton 8.0 [waitforexitandrun] [" +
                                             platform::join(rig.game, "acs.exe") + "]"));
}

TEST(RaceIniStart, ChoosesTheDefaultProtonThenTheNewest) {
    struct Case {
        std::string name;
        std::string mapping;  // none: no config.vdf
        std::string used;
    };
    // With nothing mapped, 10.0 must win over 9.0, which a plain text comparison would get wrong,
    // and over "Proton - Experimental", which has no number. A mapped tool that is not installed
    // falls back to the default entry, not to the newest.
    const Case cases[] = {
        {"the default tool", Rig::mapped("0", "proton_8"), "steamapps/common/Proton 8.0"},
        {"a mapped tool that is gone", Rig::mapped("244210", "proton_5") + Rig::mapped("0", "proton_8"),
         "steamapps/common/Proton 8.0"},
        {"nothing mapped", "", "steamapps/common/Proton 10.0"},
        {"a tool of one's own", Rig::mapped("244210", "Home-Proton"), "compatibilitytools.d/home_built/dist"},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.proton("Proton 8.0");
        rig.proton("Proton 10.0");
        rig.proton("Proton 9.0");
        rig.proton("Proton - Experimental");
        rig.tool("compatibilitytools.d/home_built/dist", "/proton %verb%", "proton", "exec \"$2\"");
        // The mapping uses the inner key "Home-Proton", not the display name, and install_path
        // "dist" counts from the folder of this file, which gives home_built/dist.
        rig.root.write("steam/compatibilitytools.d/home_built/compatibilitytool.vdf",
                       "\"compatibilitytools\" { \"compat_tools\" { \"Home-Proton\" { \"install_path\" "
                       "\"dist\" \"display_name\" \"Home Proton\" } } }");
        if (!c.mapping.empty()) rig.mapping(c.mapping);
        auto started = rig.start();
        ASSERT_TRUE(started) << c.name << ": " << launch_error_text(started.error());
        // The lines are not needed here; the call waits until the game has run, so that tools.log
        // is complete.
        rig.started_log();
        EXPECT_THAT(rig.tools_log(), ElementsAre(c.used + " [waitforexitandrun] [" +
                                                 platform::join(rig.game, "acs.exe") + "]"))
            << c.name;
    }
}

TEST(RaceIniStart, TheRuntimeProtonAsksForGoesInFront) {
    Rig rig;
    rig.runtime();
    rig.proton("Proton 9.0", "  \"require_tool_appid\" \"1628350\"\n");
    auto started = rig.start();
    ASSERT_TRUE(started) << launch_error_text(started.error());
    expect_started_as_the_game(rig, a_race());
    const std::string acs = platform::join(rig.game, "acs.exe");
    const std::string proton = rig.root / "steam/steamapps/common/Proton 9.0/proton";
    // The runtime gets the whole Proton command after its "--" and logs first, then Proton logs
    // the shorter command it was handed.
    EXPECT_THAT(rig.tools_log(),
                ElementsAre("steamapps/common/SteamLinuxRuntime_sniper [--verb=waitforexitandrun] [--] [" +
                                proton + "] [waitforexitandrun] [" + acs + "]",
                            "steamapps/common/Proton 9.0 [waitforexitandrun] [" + acs + "]"));
}

TEST(RaceIniStart, WithoutProtonOrPrefixNothingIsWritten) {
    struct Case {
        std::string name;
        void (*set_up)(Rig&);
        std::string reason;
    };
    const Case cases[] = {
        {"no Proton", [](Rig&) {},
         "Start Assetto Corsa once from Steam: that installs the Proton it runs with."},
        {"no prefix",
         [](Rig& rig) {
             rig.proton("Proton 9.0");
             // Undoes the prefix the Rig constructor made, so that Proton is found and the prefix
             // is the one thing lacking.
             std::filesystem::remove_all(rig.root / "steam/steamapps/compatdata");
         },
         "Start Assetto Corsa once from Steam: that makes its Proton prefix."},
        {"no runtime", [](Rig& rig) { rig.proton("Proton 9.0", "  \"require_tool_appid\" \"1628350\"\n"); },
         "Start Assetto Corsa once from Steam: that installs the runtime Proton 9.0 needs."},
    };
    for (const Case& c : cases) {
        Rig rig;
        c.set_up(rig);
        auto started = rig.start();
        ASSERT_FALSE(started) << c.name;
        EXPECT_EQ(launch_error_text(started.error()), "the game would not start: " + c.reason) << c.name;
        // Even the cfg folder must be absent: the refusal has to come before any folder is made
        // for race.ini.
        EXPECT_EQ(platform::file_kind(platform::parent_folder(rig.race_ini())), FileKind::Missing) << c.name;
        EXPECT_EQ(rig.os.starts, 0) << c.name;
    }
}

// The game under Proton reads its prefix: a native folder from the shared configuration is left alone.
TEST(RaceIniStart, UnderProtonTheSessionGoesIntoThePrefixWhateverIsConfigured) {
    Rig rig;
    rig.proton("Proton 9.0");
    // A folder that exists and could be written to, so leaving it untouched is a choice and not a
    // failed write.
    rig.configured = rig.root.make_folder("My Documents");
    auto started = rig.start();
    ASSERT_TRUE(started) << launch_error_text(started.error());
    expect_started_as_the_game(rig, a_race());
    EXPECT_EQ(platform::file_kind(rig.root / "My Documents/Assetto Corsa"), FileKind::Missing);
}
#endif

// Aids chosen before the game's aids file was there go into it with race.ini; the player's other lines stay.
TEST(RaceIniStart, KeptAidsAreWrittenIntoTheAidsFileBesideRaceIni) {
    Rig rig;
    rig.proton("Proton 9.0");
    const std::string aids = platform::join(platform::parent_folder(rig.race_ini()), "assists.ini");
    for (const bool file_there : {false, true}) {
        if (file_there)
            rig.root.write(aids.substr(rig.root.path().size() + 1),
                           "[ASSISTS]\r\nABS=0\r\nVISUALDAMAGE=1\r\n");
        Session race = a_race();
        // The last key holds a line break and would open a [VIDEO] section if written as it is.
        // Neither expected text contains it, so such an entry is dropped while the others are
        // kept.
        race.aids = {{"ABS", "2"}, {"IDEAL_LINE", "1"}, {"BAD\n[VIDEO]", "1"}};
        auto started = rig.start(race);
        ASSERT_TRUE(started) << launch_error_text(started.error());
        // Waits for this pass's game. Both passes share one rig, so started.txt is removed at the
        // end of each; otherwise the second wait would be met by the first game's file.
        rig.started_log();
        // With a file there, ABS changes in place from 0 to 2, VISUALDAMAGE stays, IDEAL_LINE is
        // added at the end, and the CRLF line ends become LF.
        EXPECT_EQ(platform::read_file(aids).value_or(""),
                  file_there ? "[ASSISTS]\nABS=2\nVISUALDAMAGE=1\nIDEAL_LINE=1\n"
                             : "[ASSISTS]\nABS=2\nIDEAL_LINE=1\n")
            << file_there;
        (void)platform::remove_file(platform::join(rig.game, "started.txt"));
    }

    // An aids file that is no text is the player's: it stays, and nothing starts.
    rig.root.write(aids.substr(rig.root.path().size() + 1), "[ASSISTS]\nABS=\xff\n");
    Session race = a_race();
    race.aids = {{"ABS", "2"}};
    // The two passes above have already started the game, so the count is compared with its value
    // here and not with 0.
    const int starts = rig.os.starts;
    auto started = rig.start(race);
    ASSERT_FALSE(started);
    EXPECT_THAT(launch_error_text(started.error()), HasSubstr("assists.ini"));
    EXPECT_EQ(platform::read_file(aids).value_or(""), "[ASSISTS]\nABS=\xff\n");
    EXPECT_EQ(rig.os.starts, starts);
}

// What every machine must refuse before the game runs.
TEST(RaceIniStart, AFolderNamedLikeTheGameIsNoGame) {
    Rig rig;
    rig.proton("Proton 9.0");
    (void)platform::remove_file(platform::join(rig.game, "acs.exe"));
    // A folder can take this name only after the file the Rig copied there is gone. The path then
    // exists but is not a file, which must count as no game.
    rig.root.make_folder("game/acs.exe");
    auto started = rig.start();
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), LaunchError(NoGame{rig.game}));
    EXPECT_EQ(platform::file_kind(platform::join(rig.documents(), "Assetto Corsa")), FileKind::Missing);
    EXPECT_EQ(rig.os.starts, 0);
}

TEST(RaceIniStart, AFileInTheWayIsNotWrittenWithTheSystemsReason) {
    // The first entry puts a file where the cfg folder has to be; the second makes race.ini itself
    // a folder by placing a file inside it. One blocks making the folder, the other writing the
    // file.
    for (const char* in_the_way : {"Assetto Corsa/cfg", "Assetto Corsa/cfg/race.ini/kept"}) {
        Rig rig;
        rig.proton("Proton 9.0");
        // root.write takes a path relative to the root, so the root's path and the separator after
        // it are cut off.
        rig.root.write(platform::join(rig.documents(), in_the_way).substr(rig.root.path().size() + 1),
                       "mine");
        auto started = rig.start();
        ASSERT_FALSE(started) << in_the_way;
        ASSERT_TRUE(std::holds_alternative<NotWritten>(started.error()))
            << launch_error_text(started.error());
        const std::string text = launch_error_text(started.error());
        EXPECT_THAT(text, HasSubstr("the session could not be written: ")) << in_the_way;
        EXPECT_THAT(text, HasSubstr("Assetto Corsa")) << text;
        // The system's reason is part of the message, which must still fit on one line.
        EXPECT_EQ(text.find('\n'), std::string::npos);
        // What was there stays.
        EXPECT_EQ(platform::read_file(platform::join(rig.documents(), in_the_way)).value_or(""), "mine");
        EXPECT_EQ(rig.os.starts, 0);
    }
}

}  // namespace
}  // namespace vd::session
