/*
 * Checks the launch options from raw text to the result a game start would use. Splitting, reading
 * localconfig.vdf, account ids and the DLL override are tested on plain strings. One test runs the
 * whole chain on a temporary Steam folder with two accounts and a wrapper program on a made-up
 * PATH.
 */
#include "games/assetto_corsa/machine/launch_options.h"
#include "platform/host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"

namespace vd::ac {
namespace {

using Env = std::vector<std::pair<std::string, std::string>>;
using Words = std::vector<std::string>;

TEST(LaunchOptions, WhatStandsAroundTheCommand) {
    // `options` is the input; the other four are the exact lists expected from it, in order, so a
    // word that lands in the wrong list fails twice.
    struct Case {
        std::string_view options;
        Env env;
        Words wrapper;
        Words args;
        Words not_applied;
    };
    const Case cases[] = {
        {"", {}, {}, {}, {}},
        {"PROTON_LOG=1 WINEDLLOVERRIDES=\"d3d11=n;dxgi=n\" gamemoderun mangohud %command% -dx11 \"two "
         "words\"",
         {{"PROTON_LOG", "1"}, {"WINEDLLOVERRIDES", "d3d11=n;dxgi=n"}},
         {"gamemoderun", "mangohud"},
         {"-dx11", "two words"},
         {}},
        // An assignment after the wrapper's program is the wrapper's.
        {"env A=1 %command%", {}, {"env", "A=1"}, {}, {}},
        // Without %command% Steam passes everything to the game.
        {"-fps 60 A=1", {}, {}, {"-fps", "60", "A=1"}, {}},
        {"'$HOME' a\\ b %command%", {}, {"$HOME", "a b"}, {}, {}},
        // What only a shell does is named, the rest applied.
        {"A=$HOME B=2 %command% > /tmp/ac.log 2>&1 -x",
         {{"B", "2"}},
         {},
         {"-x"},
         {"\"A=$HOME\"", "\"> /tmp/ac.log 2>&1\""}},
        {"echo hi; DXVK_HUD=fps %command% | tee log && true",
         {{"DXVK_HUD", "fps"}},
         {},
         {},
         {"\"echo hi;\"", "\"| tee log && true\""}},
        {"%command% %command% `date` \"open", {}, {}, {}, {"\"%command% `date` \"open\""}},
        {"2=x =y %command%", {}, {"2=x", "=y"}, {}, {}},
    };
    for (const Case& c : cases) {
        const LaunchOptions got = split_launch_options(c.options);
        EXPECT_EQ(got.env, c.env) << c.options;
        EXPECT_EQ(got.wrapper, c.wrapper) << c.options;
        EXPECT_EQ(got.game_args, c.args) << c.options;
        EXPECT_EQ(got.not_applied, c.not_applied) << c.options;
    }
    // One character over the limit: nothing is split and a single note, without quotes, stands for
    // the whole text.
    const LaunchOptions too_long = split_launch_options(std::string(k_launch_options_limit + 1, 'a'));
    EXPECT_EQ(too_long, (LaunchOptions{{}, {}, {}, {"all of them (longer than 8192 characters)"}}));
    // The length is passed because the literal would otherwise end at its NUL. All 13 characters
    // arrive, and the word holding the NUL must not become a variable.
    EXPECT_EQ(split_launch_options(std::string("A=\0 %command%", 13)).env, Env{});
}

TEST(LaunchOptions, TheGamesOptionsInLocalConfig) {
    // "valve" and "Apps" are spelled in another case than the lookup uses, and another game's
    // options come first, so both the case rule and the choice of game are tested. The escaped
    // quotes must come back as plain ones.
    const std::string config = R"("UserLocalConfigStore"
{
    "Software"
    {
        "valve"
        {
            "Steam"
            {
                "Apps"
                {
                    "1250" { "LaunchOptions" "-other" }
                    "244210"
                    {
                        "LastPlayed" "1700000000"
                        "LaunchOptions" "PROTON_LOG=1 \"%command%\" -x"
                    }
                }
            }
        }
    }
})";
    EXPECT_EQ(launch_options_in(config), "PROTON_LOG=1 \"%command%\" -x");
    EXPECT_EQ(launch_options_in(R"("UserLocalConfigStore" { "Software" { "Valve" { "Steam" { "apps" {
        "244210" { "LastPlayed" "1" } } } } } })"),
              std::nullopt);
    // Half the text leaves its blocks open, and the result is none instead of a partial answer.
    EXPECT_EQ(launch_options_in(config.substr(0, config.size() / 2)), std::nullopt);

    EXPECT_EQ(account_id("76561197960287930"), 22202u);
    // 76561197960265727 is one below the base, and 76561202255233024 is the base plus 4294967296,
    // one more than 32 bits can hold. A sign in front is refused even though the digits after it
    // are valid.
    for (std::string_view bad :
         {"", "12", "76561197960265727", "+76561197960287930", "76561202255233024", "x"})
        EXPECT_EQ(account_id(bad), std::nullopt) << bad;
}

TEST(LaunchOptions, ThePlayersOptionsFromTheMostRecentAccount) {
    if (platform::k_windows) GTEST_SKIP() << "Steam applies its launch options itself on Windows";
    platform::TempFolder tree;
    platform::FakeOs os;
    os.set_steam_folder(tree.make_folder("steam"));
    // The search must get past a folder that does not exist and an empty entry before it reaches
    // bin.
    os.set_env("PATH", (tree / "nowhere") + "::" + tree.make_folder("bin"));
    const std::string wrapper = tree.write("bin/gamemoderun", "#!/bin/sh\n");
    // loginusers.vdf is read a line at a time, as Steam writes it.
    tree.write("steam/config/loginusers.vdf",
               "\"users\"\n{\n\"76561197960265729\"\n{\n\"MostRecent\" \"0\"\n}\n"
               "\"76561197960287930\"\n{\n\"AccountName\" \"sam\"\n\"MostRecent\" \"1\"\n}\n}\n");
    // Rewrites the account's file and reads everything again, so each call stands for a fresh
    // start. The text goes in unescaped and must hold no quotes.
    const auto options = [&](std::string_view text) {
        tree.write(
            "steam/userdata/22202/config/localconfig.vdf",
            "\"UserLocalConfigStore\" { \"Software\" { \"Valve\" { \"Steam\" { \"apps\" { \"244210\" { "
            "\"LaunchOptions\" \"" +
                std::string(text) + "\" } } } } } }");
        return player_launch_options(os);
    };
    // 76561197960265729 is account 1, which is not the most recent. Its file holds no options, so
    // picking it by mistake would give an empty result and fail the next check.
    tree.write("steam/userdata/1/config/localconfig.vdf", "not the driver's");

    EXPECT_EQ(options("A=1 gamemoderun %command% -x"), (LaunchOptions{{{"A", "1"}}, {wrapper}, {"-x"}, {}}));
    // The redirection is found while splitting and the missing wrapper only afterwards, hence
    // their order. The variable A is applied all the same.
    const LaunchOptions missing = options("A=1 mangohud --dlsym %command% > log");
    EXPECT_EQ(missing,
              (LaunchOptions{
                  {{"A", "1"}}, {}, {}, {"\"> log\"", "\"mangohud --dlsym\" (mangohud is not installed)"}}));
    EXPECT_EQ(
        not_applied_line(missing),
        "Steam launch options not applied: \"> log\", \"mangohud --dlsym\" (mangohud is not installed)");
    EXPECT_EQ(not_applied_line(options("-x")), std::nullopt);

    // "12" is now the most recent user but no valid SteamID64. The options are empty although the
    // file of account 22202 still holds "-x", so there is no fallback to another account.
    tree.write("steam/config/loginusers.vdf", "\"users\"\n{\n\"12\"\n{\n\"MostRecent\" \"1\"\n}\n}\n");
    EXPECT_EQ(options("-x"), LaunchOptions{});
}

TEST(LaunchOptions, TheLoadersOverrideJoinsThePlayers) {
    // A value that already names dwrite must come back untouched, whatever its case, its ".dll"
    // ending or its mode. The others gain one entry with exactly one ';' before it, or none when
    // the value was empty.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", "dwrite=n,b"},
        {"d3d11=n", "d3d11=n;dwrite=n,b"},
        {"d3d11,dxgi=n;", "d3d11,dxgi=n;dwrite=n,b"},
        {"d3d11,DWrite.dll=b", "d3d11,DWrite.dll=b"},
        {"dwrite=", "dwrite="},
        {"dwrite2=n", "dwrite2=n;dwrite=n,b"},
    };
    for (auto [existing, want] : cases)
        EXPECT_EQ(with_dll_override(existing, "dwrite", "n,b"), want) << existing;
}

}  // namespace
}  // namespace vd::ac
