#pragma once

// The launch options the player set for the game in Steam, and what they ask of its start on Linux. Steam
// keeps them per account in userdata/<account id>/config/localconfig.vdf; it puts the game's command where
// they say %command%: assignments before it go into the environment, programs before it wrap the
// command, words after it are passed to the game. Without %command% every word is passed to the game.
//
// The options are read as a shell reads one simple command, without running a shell: what only a shell
// could do (a second command, a pipe, a redirection, an expansion) is not applied and named instead.
// Nothing here fails: what is missing or malformed drops out.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "games/assetto_corsa/file_view.h"
#include "platform/platform.h"

namespace vd::ac {

inline constexpr std::string_view k_command_mark = "%command%";
// A SteamID64 less this is the account id that names the account's userdata folder.
inline constexpr std::uint64_t k_steam_id_base = 76561197960265728ull;
// localconfig.vdf holds every game's settings and grows with the library.
inline constexpr std::size_t k_local_config_limit = 32u << 20;
// Options longer than this are not Steam's (its field takes far less).
inline constexpr std::size_t k_launch_options_limit = 8192;

struct LaunchOptions {
    std::vector<std::pair<std::string, std::string>> env;  // in the order written
    std::vector<std::string> wrapper;                      // the program first
    std::vector<std::string> game_args;
    // What is not applied, each piece as written ("> /tmp/ac.log"), or a wrapper with why.
    std::vector<std::string> not_applied;
    bool operator==(const LaunchOptions&) const = default;
};

// The game's LaunchOptions in the text of localconfig.vdf; none when the file has none for the game.
std::optional<std::string> launch_options_in(std::string_view local_config_vdf);

// The account id of a SteamID64 ("76561197960287930" -> 22202); none for anything else.
std::optional<std::uint32_t> account_id(std::string_view steam_id64);

// What the options ask for, and what of them cannot be applied.
LaunchOptions split_launch_options(std::string_view options);

// The game's launch options of the account `choose_login_user` picks, in the first Steam folder that has
// a loginusers.vdf, split; a wrapper that is not installed (not on the environment's PATH) is not
// applied, its first word becoming its full path otherwise. Empty on Windows, where the game is started
// as it is.
LaunchOptions player_launch_options(const platform::Os& os, const FileView& files = real_files());

// "Steam launch options not applied: …" naming every piece; none when everything applies.
std::optional<std::string> not_applied_line(const LaunchOptions& options);

// A WINEDLLOVERRIDES value with `dll` set to `mode`, unless `existing` already sets it (the player's
// choice stands): "d3d11=n" -> "d3d11=n;dwrite=n,b".
std::string with_dll_override(std::string_view existing, std::string_view dll, std::string_view mode);

}  // namespace vd::ac
