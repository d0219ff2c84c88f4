#pragma once

// How Steam starts the game on Linux: through the Proton it chose for the game, inside the container
// runtime that Proton asks for, with the game's own Windows world (its prefix) in the compatdata folder.
//
// Everything here only reads. What is missing or malformed drops out; when no way to start is left, the
// answer says why in one line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "games/assetto_corsa/file_view.h"
#include "games/assetto_corsa/machine/launch_options.h"
#include "platform/platform.h"

namespace vd::ac {

inline constexpr std::string_view k_game_app_id = "244210";

// The game's compatdata folder and the Documents folder inside its prefix.
struct GamePrefix {
    std::string compat_data;  // <library>/steamapps/compatdata/244210
    std::string documents;
    bool operator==(const GamePrefix&) const = default;
};

// A prefix is there once its Documents folder is.
std::optional<GamePrefix> prefix_in_library(std::string_view library, const FileView& files = real_files());

// The Steam library whose appmanifest says it holds the game; none when no library does.
std::optional<std::string> find_game_library(const std::vector<std::string>& libraries,
                                             const FileView& files = real_files());

// The prefix Steam made in the library that holds the game: only that one, since the game never reads
// one left in another library. Only when no library says it holds the game, the prefix in the first
// library that has one.
std::optional<GamePrefix> find_game_prefix(const platform::Os& os, const FileView& files = real_files());

struct ProtonStart {
    // The program and its arguments; the game's acs.exe goes last.
    std::vector<std::string> command;
    // Added to the launcher's environment, as Steam sets it: the game's id, its prefix, its folder, every
    // library, the tools, the shader cache and Steam's own folder.
    std::vector<std::pair<std::string, std::string>> env;
    GamePrefix prefix;
    // The player's launch options in Steam for the game.
    LaunchOptions options;
    bool operator==(const ProtonStart&) const = default;
};

// The Proton Steam runs the game with: the tool mapped to the game, else the default tool (mapped to
// "0"), else the newest "Proton …" installed in a library. Fails when there is no Proton, no prefix or
// no runtime that Proton needs. The game is started with the verb that waits for it; a program beside
// it, in the same prefix, with "run". `game_folder` is the folder started from; empty: the one Steam
// installed the game in.
inline constexpr std::string_view k_game_verb = "waitforexitandrun";
inline constexpr std::string_view k_beside_verb = "run";
Result<ProtonStart> find_proton_start(const platform::Os& os, const FileView& files = real_files(),
                                      std::string_view verb = k_game_verb, std::string_view game_folder = {});

// ---- the pieces, for tests ----

// The internal name Steam gives a "Proton …" folder of a library: "Proton 9.0" -> "proton_9",
// "Proton 5.13" -> "proton_513", "Proton - Experimental" -> "proton_experimental".
std::string proton_tool_name(std::string_view folder_name);

// The tools named in Steam's config.vdf CompatToolMapping: for the game, then for "0".
std::vector<std::string> mapped_tool_names(std::string_view config_vdf);

// A tool manifest's command line as words, "%verb%" replaced; the first word is taken inside
// `tool_folder`. None when the manifest has no command line.
std::optional<std::vector<std::string>> tool_command(std::string_view manifest_vdf,
                                                     std::string_view tool_folder, std::string_view verb);

// The app id a tool manifest requires to run inside (the runtime), when it names one.
std::optional<std::string> required_tool(std::string_view manifest_vdf);

}  // namespace vd::ac
