#pragma once

// The game's per-user folder ("Assetto Corsa" in the player's Documents) and the replays and screenshots
// in it. Nothing here creates, writes or removes anything, and nothing keeps state.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "games/assetto_corsa/file_view.h"
#include "platform/platform.h"

namespace vd::ac {

// Where the game keeps its per-user files on this machine, looked up together.
struct GamePlaces {
    // The player's Documents folder as the game reads it. On Windows: the configured one when it exists
    // (a file counts), else the system's Documents folder when it exists. Elsewhere the game runs under
    // Proton and reads only its prefix's Documents folder: that one (a configured folder inside the prefix
    // is taken as given), and none before the prefix exists, so nothing is written where the game never
    // looks.
    std::optional<std::string> documents;
    // Off Windows: the game's Proton prefix, when it exists.
    std::optional<std::string> prefix;
    // A configured folder the game does not read (outside the prefix): not used, only told.
    std::optional<std::string> set_aside;
    bool operator==(const GamePlaces&) const = default;
};

GamePlaces find_game_places(const platform::Os& os, const std::optional<std::string>& configured,
                            const FileView& files = real_files());

// The line that tells of a configured Documents folder the game does not read; none without one.
std::optional<std::string> set_aside_warning(const GamePlaces& places);

// `find_game_places(…).documents`.
std::optional<std::string> user_documents_folder(const platform::Os& os,
                                                 const std::optional<std::string>& configured,
                                                 const FileView& files = real_files());
// `user_documents_folder` joined with "Assetto Corsa"; whether that exists is not asked.
std::optional<std::string> game_documents_folder(const platform::Os& os,
                                                 const std::optional<std::string>& configured,
                                                 const FileView& files = real_files());
// The same from places already found.
std::optional<std::string> game_documents_folder(const GamePlaces& places);

std::string replays_folder(std::string_view game_documents);
std::string screens_folder(std::string_view game_documents);

inline constexpr std::array<std::string_view, 4> k_screenshot_extensions = {"png", "jpg", "jpeg", "bmp"};
inline constexpr std::array<std::string_view, 1> k_replay_extensions = {"acreplay"};

struct MediaFile {
    std::string path;
    std::string name;  // the file name without its extension
    std::uint64_t size = 0;
    std::optional<std::int64_t> modified_ns;  // since the Unix epoch
    bool operator==(const MediaFile&) const = default;
};

// The plain files directly in `folder` whose extension, in small letters, is one of `extensions` (given in
// small letters, without the dot): newest first, equal times by name. A folder that can't be listed gives
// none.
std::vector<MediaFile> list_media_files(std::string_view folder,
                                        std::span<const std::string_view> extensions);

// "1 KB", "1.2 MB", "3.0 GB": powers of 1024, rounded half to even.
std::string size_text(std::uint64_t bytes);

}  // namespace vd::ac
