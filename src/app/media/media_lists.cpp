/*
 * Keeps the picture and replay lists of one Documents folder in a caller's cache and turns them
 * into grid sizes, bar lengths and captions. A call to load_media compares the folder first, then
 * the time since the last look, then the two folders' change times, and lists files when one of
 * these checks fails. The returned pointer points into the cache, so resetting or refilling the
 * cache ends its use.
 */
#include "app/media/media_lists.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <fmt/format.h>
#include <imgui.h>

#include "app/app.h"
#include "kit/text.h"
#include "platform/platform.h"

namespace vd::app {

namespace {

// Component by component: "docs/AC/" and "docs//AC" are one folder.
std::filesystem::path as_folder(std::string_view text) {
    while (text.size() > 1 && (text.back() == '/' || text.back() == '\\'))
        text.remove_suffix(1);
    return std::filesystem::path(text).lexically_normal();
}

bool same_folder(std::string_view a, std::string_view b) {
    return as_folder(a) == as_folder(b);
}

std::int64_t changed_at(const std::string& folder) {
    const auto info = platform::file_info(folder);
    return info ? info->modified_ns : 0;
}

}  // namespace

const MediaLists* load_media(std::optional<MediaLists>& cache, const std::optional<std::string>& documents,
                             double now) {
    if (!documents) return nullptr;
    const std::string screens = ac::screens_folder(*documents);
    const std::string replays = ac::replays_folder(*documents);
    if (cache && same_folder(cache->documents, *documents)) {
        if (now - cache->looked_at < k_media_look_seconds) return &*cache;
        cache->looked_at = now;
        // Compared for equality, so a folder whose time moved backwards is read again too. A
        // missing folder gives 0 both times and counts as unchanged.
        if (changed_at(screens) == cache->screens_changed && changed_at(replays) == cache->replays_changed)
            return &*cache;
    }
    MediaLists read;
    read.documents = *documents;
    // The times first: a file that lands during the listing makes the next look read again.
    read.screens_changed = changed_at(screens);
    read.replays_changed = changed_at(replays);
    read.looked_at = now;
    read.screenshots = ac::list_media_files(screens, ac::k_screenshot_extensions);
    read.replays = ac::list_media_files(replays, ac::k_replay_extensions);
    cache = std::move(read);
    return &*cache;
}

const MediaLists* load_media(App& app) {
    if (!app.os) return nullptr;
    return load_media(app.library.media, game_documents(app), ImGui::GetTime());
}

// A width of 1010 leaves w = 1000: (1000 + 12) / 252 gives 4 columns, tiles are (1000 - 36) / 4 =
// 241 wide, and 10 shots round up to 3 rows. The added gap accounts for the last column having
// none after it.
ScreenshotGrid screenshot_grid(float width, std::size_t count) {
    ScreenshotGrid grid;
    const float w = width - 10;
    const float columns = std::floor((w + k_shot_gap) / 252.0f);
    grid.columns = columns > 2 ? static_cast<std::size_t>(columns) : 2;
    const auto n = static_cast<float>(grid.columns);
    grid.tile_width = std::max((w - k_shot_gap * (n - 1)) / n, 1.0f);
    grid.tile_height = grid.tile_width * 9.0f / 16.0f;
    grid.rows = (count + grid.columns - 1) / grid.columns;
    return grid;
}

ReplayBar replay_bar(std::uint64_t size, std::uint64_t largest, float entrance) {
    const double share = static_cast<double>(size) / static_cast<double>(std::max<std::uint64_t>(largest, 1));
    const auto fraction = static_cast<float>(std::clamp(share, 0.0, 1.0));
    return {fraction * entrance, fraction > 0.75f};
}

std::uint64_t largest_size(const std::vector<ac::MediaFile>& files) {
    // Starting at 1 keeps the result usable as a divisor for an empty list or empty files.
    std::uint64_t largest = 1;
    for (const ac::MediaFile& file : files)
        largest = std::max(largest, file.size);
    return largest;
}

std::string screenshots_caption(const std::vector<ac::MediaFile>& shots) {
    return kit::counted(shots.size(), "screenshot", "screenshots");
}

std::string replays_caption(const std::vector<ac::MediaFile>& replays) {
    std::uint64_t total = 0;
    for (const ac::MediaFile& file : replays)
        total += file.size;
    return fmt::format("{}  \u00b7  {} on the disk", kit::counted(replays.size(), "replay", "replays"),
                       ac::size_text(total));
}

std::optional<std::chrono::system_clock::time_point> modified_time(const ac::MediaFile& file) {
    if (!file.modified_ns) return std::nullopt;
    // The nanoseconds are taken as counted from the system clock's epoch and cut to that clock's
    // tick.
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::nanoseconds(*file.modified_ns)));
}

}  // namespace vd::app
