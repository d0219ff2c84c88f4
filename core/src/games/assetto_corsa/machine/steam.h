#pragma once

// Where Steam is on this machine, the libraries it knows and the account that drives.
//
// Nothing here keeps state or reports errors: whatever is missing, unreadable or malformed drops out of the
// answer. All of it may run on any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "games/assetto_corsa/file_view.h"
#include "platform/platform.h"

namespace vd::ac {

// Steam's own files are small; anything larger is not one of them.
inline constexpr std::size_t k_steam_file_limit = 4u << 20;
// Libraries taken from one libraryfolders.vdf.
inline constexpr std::size_t k_library_limit = 256;

// "C:\" for every present drive, in letter order.
std::vector<std::string> drive_roots(const platform::Os& os);

// Steam folders in search order, each existing, no two the same place: Steam's registry values, the
// platform's own answer (Steam's folder on Linux), Program Files from the environment, then guesses on
// every drive.
std::vector<std::string> steam_path_from_registry(const platform::Os& os,
                                                  const FileView& files = real_files());

// The library folders a libraryfolders.vdf names, in file order. Reads the current layout (numbered
// blocks holding "path") and the older one (numbered keys whose values are the paths). A file whose
// structure is broken, as one cut short while Steam wrote it, is still searched line by line for
// "path" entries.
std::vector<std::string> read_library_folders(std::string_view text);

// Every Steam folder followed by the libraries its libraryfolders.vdf names, then the usual library
// folders on every drive; no two the same place, none empty. Not tested for existence.
std::vector<std::string> steam_libraries(const platform::Os& os, const FileView& files = real_files());

struct SteamUser {
    std::string steam_id;
    std::string account_name;
    std::string persona_name;
    bool operator==(const SteamUser&) const = default;
};

// The account to use from the text of loginusers.vdf: the one marked most recent, else the one marked
// for automatic login, else the first in the file.
std::optional<SteamUser> choose_login_user(std::string_view text);

// `choose_login_user` over the loginusers.vdf of the first Steam folder that has one.
std::optional<SteamUser> read_login_users(const platform::Os& os, const FileView& files = real_files());

}  // namespace vd::ac
