#pragma once

// A player's Steam home as Steam leaves it on Linux: Steam in ~/.local/share/Steam, reached through the
// ~/.steam/steam link, with Proton and its runtime; the game with the shader patch's loader and its prefix
// in a second library outside the home folder, and an old prefix left in the first; the driver's launch
// options for the game in localconfig.vdf. The stand-in wrapper (gamemoderun, on the machine's PATH), the
// runtime and Proton pass the command on; Proton writes its arguments and environment to proton.log in
// the game folder, then runs the game, the stand-in game of started_game.h.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "started_game.h"

namespace vd::test {

struct SteamHome {
    platform::TempFolder root;
    StartingOs os;
    std::string steam;    // Steam's real folder
    std::string library;  // the second library, outside the home folder
    std::string game;
    std::string prefix;      // the game's, in its library
    std::string old_prefix;  // left in the first library
    std::string proton;      // Proton's folder
    std::string runtime;     // the runtime's folder

    explicit SteamHome(std::string_view launch_options) {
        using std::filesystem::perms;
        const std::string home = root.make_folder("home");
        steam = root.make_folder("home/.local/share/Steam");
        root.make_folder("home/.steam");
        std::filesystem::create_directory_symlink(steam, root / "home/.steam/steam");
        os.set_steam_folder(root / "home/.steam/steam");
        os.set_env("HOME", home);
        os.set_env("PATH", root.make_folder("bin"));
        library = root.make_folder("mnt/games/SteamLibrary");

        const auto script = [&](std::string_view path, std::string_view text) {
            std::filesystem::permissions(root.write(path, text), perms::owner_all);
        };
        root.write("home/.local/share/Steam/steamapps/libraryfolders.vdf",
                   "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + steam +
                       "\"\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" + library + "\"\n\t}\n}\n");
        root.write(
            "home/.local/share/Steam/config/loginusers.vdf",
            "\"users\"\n{\n\t\"76561197960265729\"\n\t{"
            "\n\t\t\"AccountName\"\t\t\"old\"\n\t\t\"MostRecent\"\t\t\"0\"\n"
            "\t}\n\t\"76561197960287930\"\n\t{\n\t\t\"AccountName\"\t\t\"sam\"\n\t\t\"PersonaName\"\t\t\"Sam "
            "Rider\"\n\t\t\"MostRecent\"\t\t\"1\"\n\t}\n}\n");
        std::string escaped;
        for (char c : launch_options)
            escaped += c == '"' || c == '\\' ? std::string{'\\', c} : std::string{c};
        root.write("home/.local/share/Steam/userdata/22202/config/localconfig.vdf",
                   "\"UserLocalConfigStore\"\n{\n\t\"Software\"\n\t{\n\t\t\"Valve\"\n\t\t{"
                   "\n\t\t\t\"Steam\"\n\t\t\t{\n"
                   "\t\t\t\t\"apps\"\n\t\t\t\t{\n\t\t\t\t\t\"244210\"\n\t\t\t\t\t{"
                   "\n\t\t\t\t\t\t\"LaunchOptions\"\t\t\"" +
                       escaped + "\"\n\t\t\t\t\t}\n\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n}\n");

        const std::string common = "home/.local/share/Steam/steamapps/common/";
        proton = root.make_folder(common + "Proton 9.0");
        root.write(common + "Proton 9.0/toolmanifest.vdf",
                   "\"manifest\"\n{\n  \"version\" \"2\"\n  \"commandline\" \"/proton %verb%\"\n"
                   "  \"require_tool_appid\" \"1628350\"\n}\n");
        script(
            common + "Proton 9.0/proton",
            "#!/bin/sh\n{ for a in \"$@\"; do printf 'argument %s\\n' \"$a\"; done; env; } > proton.part && "
            "mv proton.part proton.log\nshift\nexec \"$@\"\n");
        runtime = root.make_folder(common + "SteamLinuxRuntime_sniper");
        root.write(common + "SteamLinuxRuntime_sniper/toolmanifest.vdf",
                   "\"manifest\"\n{\n  \"commandline\" \"/_v2-entry-point --verb=%verb% --\"\n}\n");
        script(common + "SteamLinuxRuntime_sniper/_v2-entry-point",
               "#!/bin/sh\nwhile [ \"$1\" != -- ]; do shift; done\nshift\nexport IN_THE_RUNTIME=1\nexec "
               "\"$@\"\n");
        root.write("home/.local/share/Steam/steamapps/appmanifest_1628350.acf",
                   "\"AppState\"\n{\n\t\"installdir\"\t\t\"SteamLinuxRuntime_sniper\"\n}\n");
        script("bin/gamemoderun", "#!/bin/sh\nexport WRAPPED_BY=gamemoderun\nexec \"$@\"\n");

        root.write("mnt/games/SteamLibrary/steamapps/appmanifest_244210.acf",
                   "\"AppState\"\n{\n\t\"appid\"\t\t\"244210\"\n\t\"installdir\"\t\t\"assettocorsa\"\n}\n");
        game = root.make_folder("mnt/games/SteamLibrary/steamapps/common/assettocorsa");
        const std::string tests = std::string(platform::parent_folder(platform::real_os().own_executable()));
        (void)platform::copy_file(platform::join(tests, VD_FAKE_GAME_NAME), platform::join(game, "acs.exe"));
        root.write("mnt/games/SteamLibrary/steamapps/common/assettocorsa/dwrite.dll", "MZ");
        const std::string documents = "/pfx/drive_c/users/steamuser/Documents";
        prefix = library + "/steamapps/compatdata/244210";
        old_prefix = steam + "/steamapps/compatdata/244210";
        root.make_folder("mnt/games/SteamLibrary/steamapps/compatdata/244210" + documents);
        root.make_folder("home/.local/share/Steam/steamapps/compatdata/244210" + documents);
        root.write("mnt/games/SteamLibrary/steamapps/common/assettocorsa/race_ini.where",
                   prefix + documents + "/Assetto Corsa/cfg/race.ini");
    }

    // What Proton wrote down once it ran, and what the game did; none when it did not within a minute.
    std::optional<std::string> proton_log() const {
        return text_within_a_minute(platform::join(game, "proton.log"));
    }
    std::optional<std::string> started() const {
        return text_within_a_minute(platform::join(game, "started.txt"));
    }
};

}  // namespace vd::test
