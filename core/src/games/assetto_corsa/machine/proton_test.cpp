/*
 * Checks how the way to start the game under Proton is worked out from Steam's files. The first
 * three tests hand text straight to the functions that name tools, read the tool mapping and turn
 * a manifest into a command. The last two lay out a Steam folder and its libraries in a temporary
 * tree, point a FakeOs at it, and ask find_game_prefix and find_proton_start, which have to find
 * libraries, manifests and the prefix on disk by themselves.
 */
#include "games/assetto_corsa/machine/proton.h"
#include "platform/host.h"

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"
#include "platform/paths.h"

namespace vd::ac {
namespace {

using ::testing::ElementsAre;

TEST(Proton, LibraryFoldersTakeSteamsToolNames) {
    // A minor number of zero is left out of the name and another one is joined on without a dot:
    // "Proton 9.0" gives proton_9, "Proton 5.13" gives proton_513. The " - " before Experimental
    // shrinks to a single underscore.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Proton 9.0", "proton_9"},
        {"Proton 8.0", "proton_8"},
        {"Proton 6.3", "proton_63"},
        {"Proton 5.13", "proton_513"},
        {"Proton - Experimental", "proton_experimental"},
        {"Proton Hotfix", "proton_hotfix"},
    };
    for (auto [folder, name] : cases)
        EXPECT_EQ(proton_tool_name(folder), name) << folder;
}

TEST(Proton, TheGamesMappingComesBeforeTheDefault) {
    // The default "0" stands before the game's "244210", so the expected order cannot come from
    // file order, and the entry of another app, "1250", has to drop out. The key is "valve" here
    // and "Valve" in the next text; both spellings must be found.
    const std::string config = R"("InstallConfigStore"
{
    "Software"
    {
        "valve"
        {
            "Steam"
            {
                "CompatToolMapping"
                {
                    "0" { "name" "proton_experimental" "config" "" "priority" "75" }
                    "1250" { "name" "proton_7" }
                    "244210" { "name" "GE-Proton9-2" "config" "" "priority" "250" }
                }
            }
        }
    }
})";
    EXPECT_THAT(mapped_tool_names(config), ElementsAre("GE-Proton9-2", "proton_experimental"));
    // An empty name counts as no mapping, so the default moves up to first place instead of
    // following an empty string.
    EXPECT_THAT(mapped_tool_names(R"("InstallConfigStore" { "Software" { "Valve" { "Steam" {
        "CompatToolMapping" { "244210" { "name" "" } "0" { "name" "proton_8" } } } } } })"),
                ElementsAre("proton_8"));
    // A config without the mapping and one cut off after its first brace both give an empty list
    // rather than an error.
    EXPECT_TRUE(mapped_tool_names(R"("InstallConfigStore" { "Software" { } })").empty());
    EXPECT_TRUE(mapped_tool_names("\"InstallConfigStore\" {").empty());
}

TEST(Proton, TheManifestsCommandRunsFromTheToolsFolder) {
    const std::string folder = "/steam/common/Proton 9.0";
    // The leading slash of "/proton" means the tool's own folder, not the root of the disk. The
    // required tool plays no part here: the command holds only this manifest's words.
    auto command =
        tool_command(R"("manifest" { "commandline" "/proton %verb%" "require_tool_appid" "1628350" })",
                     folder, "waitforexitandrun");
    ASSERT_TRUE(command);
    EXPECT_THAT(*command, ElementsAre(platform::join(folder, "proton"), "waitforexitandrun"));

    // The verb is also replaced inside a longer word, so "--verb=%verb%" becomes "--verb=run", and
    // quoted text with a space stays one argument.
    auto runtime = tool_command(
        R"("manifest" { "commandline" "/_v2-entry-point --verb=%verb% -- \"two words\"" })", "/rt", "run");
    ASSERT_TRUE(runtime);
    EXPECT_THAT(*runtime,
                ElementsAre(platform::join("/rt", "_v2-entry-point"), "--verb=run", "--", "two words"));

    // No command line, a blank one and a manifest cut short each give no command, so a caller
    // never gets an empty list to run.
    EXPECT_FALSE(tool_command(R"("manifest" { "version" "2" })", folder, "run"));
    EXPECT_FALSE(tool_command(R"("manifest" { "commandline" "  " })", folder, "run"));
    EXPECT_FALSE(tool_command("\"manifest\" { \"commandline\"", folder, "run"));

    EXPECT_EQ(required_tool(R"("manifest" { "require_tool_appid" "1628350" })"), "1628350");
    // The id goes on to pick an appmanifest file, as the last test shows, so a value with path
    // parts gives nothing, just like a missing key.
    EXPECT_EQ(required_tool(R"("manifest" { "require_tool_appid" "../x" })"), std::nullopt);
    EXPECT_EQ(required_tool(R"("manifest" { })"), std::nullopt);
}

// Steam with two more libraries, each with a prefix of the game; the game itself in the second.
TEST(Proton, ThePrefixIsTheOneInTheGamesOwnLibrary) {
    platform::TempFolder tree;
    platform::FakeOs os;
    os.set_steam_folder(tree.make_folder("steam"));
    tree.write("steam/steamapps/libraryfolders.vdf", "\"libraryfolders\" { \"1\" { \"path\" \"" +
                                                         (tree / "first") + "\" } \"2\" { \"path\" \"" +
                                                         (tree / "second") + "\" } }");
    // The expected folder is the one that holds pfx, not pfx itself. Both sides are normalised so
    // that a difference in separators does not fail the comparison.
    const auto prefix = [&](std::string_view library) {
        return std::filesystem::path(platform::join(tree / library, "steamapps/compatdata/244210"))
            .lexically_normal();
    };
    // Both libraries get a complete prefix and "first" is listed earlier, so only the game's
    // manifest in "second" can tip the choice.
    for (std::string library : {"first", "second"})
        tree.make_folder(library + "/steamapps/compatdata/244210/pfx/drive_c/users/steamuser/Documents");
    tree.write("second/steamapps/appmanifest_244210.acf", "\"AppState\" { \"installdir\" \"assettocorsa\" }");

    auto found = find_game_prefix(os);
    ASSERT_TRUE(found);
    EXPECT_EQ(std::filesystem::path(found->compat_data).lexically_normal(), prefix("second"));

    // The game's library without a prefix yet: none, whatever another library has left; the start says
    // where it is missing.
    tree.write("steam/steamapps/common/Proton 9.0/toolmanifest.vdf",
               R"("manifest" { "commandline" "/proton %verb%" })");
    // With Proton's manifest and script in place, the error expected below is about the prefix and
    // not about a missing tool.
    tree.write("steam/steamapps/common/Proton 9.0/proton", "");
    std::filesystem::remove_all(prefix("second"));
    EXPECT_EQ(find_game_prefix(os), std::nullopt);
    EXPECT_EQ(find_proton_start(os).error().text,
              "Start Assetto Corsa once from Steam: that makes its Proton prefix. \u2014 none in its Steam "
              "library " +
                  (tree / "second"));

    // No library holds the game: the first prefix there is.
    std::filesystem::remove(tree / "second/steamapps/appmanifest_244210.acf");
    // The prefix in "second" was deleted above, so the one in "first" is all that is left to find.
    found = find_game_prefix(os);
    ASSERT_TRUE(found);
    EXPECT_EQ(std::filesystem::path(found->compat_data).lexically_normal(), prefix("first"));
}

// Steam's folder reached through a link, Proton and its runtime in it, the game and its prefix in a
// library outside it: the start gets what Steam sets.
TEST(Proton, TheStartHasSteamsEnvironment) {
    if (platform::k_windows) GTEST_SKIP() << "Proton starts only on Linux";
    platform::TempFolder tree;
    platform::FakeOs os;
    const std::string steam = tree.make_folder("home/.local/share/Steam");
    tree.make_folder("home/.steam");
    std::filesystem::create_directory_symlink(steam, tree / "home/.steam/steam");
    // The platform names the link while `steam` holds the real path. The expectations below rely
    // on the difference: the command keeps the link, the environment has the real path.
    os.set_steam_folder(tree / "home/.steam/steam");
    const std::string library = tree.make_folder("mnt/games");
    // Entry "0" is the folder the link already leads to, and "unplugged" is never created. The
    // library list expected below has Steam once and leaves the absent folder out.
    tree.write("home/.local/share/Steam/steamapps/libraryfolders.vdf",
               "\"libraryfolders\" { \"0\" { \"path\" \"" + steam + "\" } \"1\" { \"path\" \"" + library +
                   "\" } \"2\" { \"path\" \"" + (tree / "unplugged") + "\" } }");
    const std::string proton = tree.make_folder("home/.local/share/Steam/steamapps/common/Proton 9.0");
    tree.write("home/.local/share/Steam/steamapps/common/Proton 9.0/toolmanifest.vdf",
               R"("manifest" { "commandline" "/proton %verb%" "require_tool_appid" "1628350" })");
    tree.write("home/.local/share/Steam/steamapps/common/Proton 9.0/proton", "");
    const std::string runtime =
        tree.make_folder("home/.local/share/Steam/steamapps/common/SteamLinuxRuntime_sniper");
    tree.write("home/.local/share/Steam/steamapps/common/SteamLinuxRuntime_sniper/toolmanifest.vdf",
               R"("manifest" { "commandline" "/_v2-entry-point --verb=%verb% --" })");
    tree.write("home/.local/share/Steam/steamapps/common/SteamLinuxRuntime_sniper/_v2-entry-point", "");
    // This closes the chain from Proton's manifest to its runtime: the required id 1628350 picks
    // this file, and its installdir names the folder under common where the runtime's own manifest
    // lies.
    tree.write("home/.local/share/Steam/steamapps/appmanifest_1628350.acf",
               R"("AppState" { "installdir" "SteamLinuxRuntime_sniper" })");
    tree.write("mnt/games/steamapps/appmanifest_244210.acf", R"("AppState" { "installdir" "assettocorsa" })");
    const std::string game = tree.make_folder("mnt/games/steamapps/common/assettocorsa");
    tree.make_folder("mnt/games/steamapps/compatdata/244210/pfx/drive_c/users/steamuser/Documents");

    auto start = find_proton_start(os);
    ASSERT_TRUE(start) << start.error().text;
    // Found through the link, as Steam's folder was named.
    const std::string linked = tree / "home/.steam/steam/steamapps/common";
    // The runtime's command wraps Proton's: its words come first, up to "--", then Proton's script
    // with its own verb. The same verb goes into both.
    EXPECT_THAT(start->command,
                ElementsAre(platform::join(linked, "SteamLinuxRuntime_sniper/_v2-entry-point"),
                            "--verb=waitforexitandrun", "--", platform::join(linked, "Proton 9.0/proton"),
                            "waitforexitandrun"));
    using Env = std::vector<std::pair<std::string, std::string>>;
    // The comparison includes the order of the variables. Tool paths run from Proton to its
    // runtime, the reverse of the command, and the shader folder is named although nothing created
    // it.
    EXPECT_EQ(start->env, (Env{{"STEAM_COMPAT_APP_ID", "244210"},
                               {"STEAM_COMPAT_DATA_PATH", library + "/steamapps/compatdata/244210"},
                               {"STEAM_COMPAT_INSTALL_PATH", game},
                               {"STEAM_COMPAT_LIBRARY_PATHS", steam + "/steamapps:" + library + "/steamapps"},
                               {"STEAM_COMPAT_TOOL_PATHS", proton + ":" + runtime},
                               {"STEAM_COMPAT_SHADER_PATH", library + "/steamapps/shadercache/244210"},
                               {"STEAM_COMPAT_CLIENT_INSTALL_PATH", steam}}));
    // The folder started from, when it is given.
    start = find_proton_start(os, real_files(), k_beside_verb, tree / "copy");
    ASSERT_TRUE(start);
    // Index 2 is the place of the install path in the list above, so a variable added before it
    // would shift this check. The "copy" folder does not exist and is passed on as given.
    EXPECT_EQ(start->env[2],
              (std::pair<std::string, std::string>{"STEAM_COMPAT_INSTALL_PATH", tree / "copy"}));
}

}  // namespace
}  // namespace vd::ac
