#pragma once

// Writing the session for the game and starting it.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "session/session.h"

namespace vd::session {

// How acs.exe is started on this machine: directly on Windows; through the Proton Steam uses for the
// game elsewhere.
struct GameStart {
    platform::StartRequest request;
};

// The start of acs.exe in `game_folder`: the game folder as working folder, and the Steam ids the game
// checks for. Elsewhere than on Windows, as Steam starts it: through its Proton with Steam's environment,
// the player's launch options applied, and the shader patch's loader let in when it is in the game
// folder. Fails (off Windows) when Steam has no Proton or no prefix for it.
Result<GameStart> game_start(const platform::Os& os, std::string_view game_folder);

// How a program that runs beside the game (the engineer, a companion) is started. As asked on Windows and
// for a native program; elsewhere a Windows program (its file says so) goes through the Proton the game uses,
// with "run", the game's runtime, prefix and environment, so it lives in the game's Windows world and sees
// what the game shares there. Fails, as the game's start does, where Proton cannot start it.
Result<platform::StartRequest> program_beside_game(const platform::Os& os, platform::StartRequest request);

// Checks the game folder, writes race.ini into the cfg folder of the game's Documents folder, sets the
// session's kept aids in the aids file beside it (every other line of that file stays) and starts acs.exe
// without waiting for it. Nothing is written when the game cannot be started here; a failed
// write keeps the earlier race.ini whole. Blocks while it writes and starts.
std::expected<void, LaunchError> write_race_ini_and_start(
    platform::Os& os, std::string_view game_folder, const Session& session,
    const std::optional<std::string>& documents_override);

}  // namespace vd::session
