#pragma once

// A track folder of the game holds one drivable layout (ui/ui_track.json) or several
// (ui/<layout>/ui_track.json). Each layout becomes a TrackEntry; each entry gets the small map the pages
// draw, traced from the AI's racing line in ai/fast_lane.ai.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/folder.h"
#include "platform/platform.h"

namespace vd::ac {

struct TrackEntry {
    std::string id;      // the track folder's name
    std::string layout;  // the layout folder's name; empty for a track with a single layout
    std::string name;
    std::string country;
    std::uint32_t length_m = 0;
    std::uint32_t pitboxes = 0;
    bool operator==(const TrackEntry&) const = default;
};

struct OutlinePoint {
    float x = 0.0f;
    float z = 0.0f;
    bool operator==(const OutlinePoint&) const = default;
};

// The line of one layout in the unit square, closed (the last point repeats the first). Empty when the
// layout has no usable line; then `aspect` is 1.
struct TrackOutline {
    std::vector<OutlinePoint> points;
    float aspect = 1.0f;  // width over depth of the line's bounding box
};

inline constexpr std::size_t k_outline_samples = 360;

std::optional<TrackEntry> read_track_entry(std::string_view ui_track_json, std::string_view id,
                                           std::string_view layout);

// Steps through the listing of a track's ui folder from `cursor` on and gives the entry of the next layout
// folder that has a readable ui_track.json; nothing once the listing is used up.
std::optional<TrackEntry> next_layout_entry(std::string_view ui_folder, std::string_view id,
                                            std::span<const platform::FolderEntry> listing,
                                            std::size_t& cursor);

// All drivable layouts of one track folder, sorted by name.
std::vector<TrackEntry> track_folder_entries(std::string_view track_folder, std::string_view id);
// The same for the track folder `track` inside `tracks` (content/tracks).
std::vector<TrackEntry> track_folder_entries(const platform::OpenFolder& tracks, std::string_view track,
                                             std::string_view id);

// Layouts that share a name get " — " and their layout's label after it; then all are sorted by name
// (bytes, stable).
void name_and_sort_layouts(std::vector<TrackEntry>& entries);
// "layout_national_2019" -> "national 2019".
std::string layout_label(std::string_view layout);

// The outline of a layout from its AI line: the layout folder's ai/fast_lane.ai when that is a file, else the
// track folder's. Empty when neither gives one.
std::shared_ptr<const TrackOutline> build_outline(std::string_view game_folder, const TrackEntry& entry);
// The same with content/tracks already open.
std::shared_ptr<const TrackOutline> build_outline(const platform::OpenFolder& tracks,
                                                  const TrackEntry& entry);

// The outline held in the bytes of a fast_lane.ai. Points with a coordinate that is not finite are
// dropped before anything else looks at them.
TrackOutline outline_from_fast_lane(std::string_view bytes);

}  // namespace vd::ac
