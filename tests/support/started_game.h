#pragma once

// A game folder whose acs.exe is the stand-in game, started for real (on Linux through a stand-in Proton
// in a stand-in Steam), which writes down the race.ini it was started with into started.txt.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace vd::test {

// The fake machine, except that programs really start.
class StartingOs : public platform::FakeOs {
  public:
    Result<std::uint32_t> start_detached(const platform::StartRequest& request) override {
        return platform::real_os().start_detached(request);
    }
};

// The text of the file at `path` once it is there; none when it has not come within a minute.
inline std::optional<std::string> text_within_a_minute(const std::string& path) {
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (platform::file_kind(path) == platform::FileKind::File) {
            if (auto text = platform::read_file(path)) return *text;
        }
        std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
}

struct StartedGame {
    platform::TempFolder root;
    StartingOs os;
    std::string game;
    std::optional<std::string> configured_documents;  // what the settings name (Windows only)

    // Copies the stand-in game beside the tests' program into a fresh game folder.
    StartedGame() {
        using std::filesystem::perms;
        game = root.make_folder("game");
        const std::string tests = std::string(platform::parent_folder(platform::real_os().own_executable()));
        (void)platform::copy_file(platform::join(tests, VD_FAKE_GAME_NAME), platform::join(game, "acs.exe"));
#ifdef _WIN32
        configured_documents = root.make_folder("Documents");
        const std::string documents = *configured_documents;
#else
        os.set_steam_folder(root.make_folder("steam"));
        const std::string documents =
            root.make_folder("steam/steamapps/compatdata/244210/pfx/drive_c/users/steamuser/Documents");
        root.write("steam/steamapps/common/Proton 9.0/toolmanifest.vdf",
                   "\"manifest\"\n{\n  \"version\" \"2\"\n  \"commandline\" \"/proton %verb%\"\n}\n");
        const std::string proton =
            root.write("steam/steamapps/common/Proton 9.0/proton", "#!/bin/sh\nexec \"$2\"\n");
        std::filesystem::permissions(proton, perms::owner_all);
#endif
        root.write("game/race_ini.where", platform::join(documents, "Assetto Corsa/cfg/race.ini"));
    }

    // What the stand-in game wrote once it started; none when it did not start within a minute.
    std::optional<std::string> started() const {
        return text_within_a_minute(platform::join(game, "started.txt"));
    }
};

}  // namespace vd::test
