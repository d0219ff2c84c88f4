#pragma once

// The screenshots and replays of the game's Documents folder: read once per folder and kept until
// "Look again", and what their views show of them.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "games/assetto_corsa/machine/documents.h"

namespace vd::app {

struct App;

struct MediaLists {
    std::string documents;  // the game's Documents folder the lists were read from
    std::vector<ac::MediaFile> screenshots;
    std::vector<ac::MediaFile> replays;
    // When the two folders were last changed, as the read found them (0 for a missing folder), and when
    // (on the GUI clock, in seconds) they were last looked at.
    std::int64_t screens_changed = 0;
    std::int64_t replays_changed = 0;
    double looked_at = 0;
};

// How often a shown list looks whether its folders changed: one look at each folder's time, no listing.
inline constexpr double k_media_look_seconds = 2.0;

// The lists of `documents` (none when there is no such folder): read when `cache` is empty or holds
// another folder, or when a look (at most every k_media_look_seconds of `now`) finds that a folder
// changed since the read (a screenshot was taken, a replay saved); else the cached ones. Valid until the
// cache next changes.
const MediaLists* load_media(std::optional<MediaLists>& cache, const std::optional<std::string>& documents,
                             double now);
// The same for the App's Documents folder, at the GUI's time.
const MediaLists* load_media(App& app);

struct ScreenshotGrid {
    std::size_t columns = 2;
    float tile_width = 0;
    float tile_height = 0;
    std::size_t rows = 0;
};
inline constexpr float k_shot_gap = 12.0f;
// Tiles of 16:9 in a view `width` wide (10 of it left to the scroll bar); at least two columns.
ScreenshotGrid screenshot_grid(float width, std::size_t count);

// A replay's bar: how much of it is filled, and whether in the warm colour (above three quarters).
struct ReplayBar {
    float fraction = 0;
    bool warm = false;
};
ReplayBar replay_bar(std::uint64_t size, std::uint64_t largest, float entrance);
std::uint64_t largest_size(const std::vector<ac::MediaFile>& files);

std::string screenshots_caption(const std::vector<ac::MediaFile>& shots);
std::string replays_caption(const std::vector<ac::MediaFile>& replays);

std::optional<std::chrono::system_clock::time_point> modified_time(const ac::MediaFile& file);

}  // namespace vd::app
