#include "games/assetto_corsa/content/tracks.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "base/number.h"
#include "games/assetto_corsa/content/content_files.h"
#include "json/value.h"
#include "platform/paths.h"

namespace vd::ac {

namespace {

constexpr std::uint32_t k_fast_lane_version = 7;
constexpr std::size_t k_fast_lane_header = 16;
constexpr std::size_t k_fast_lane_record = 20;
constexpr float k_min_extent = 0.001f;

// Below this a length is in kilometres.
constexpr float k_km_below = 100.0f;

// A free-text number member ("5.8 km", "20"); only a JSON string counts, anything else is 0.
float number_member(const json::Value& doc, std::string_view key) {
    const json::Value* v = doc.find(key);
    const std::string_view text =
        v && v->kind() == json::Kind::String ? std::string_view(v->as_string()) : "0";
    return parse_number_text(text).value_or(0.0f);
}

std::string string_member(const json::Value& doc, std::string_view key) {
    const json::Value* v = doc.find(key);
    return v && v->kind() == json::Kind::String ? v->as_string() : std::string();
}

std::uint32_t u32_at(std::string_view bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

float f32_at(std::string_view bytes, std::size_t at) {
    return std::bit_cast<float>(u32_at(bytes, at));
}

// Calls `take(point)` for every record whose coordinates are both finite, in file order.
template <class Take>
void each_finite_point(std::string_view bytes, std::size_t count, Take&& take) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = k_fast_lane_header + k_fast_lane_record * i;
        const OutlinePoint p{f32_at(bytes, at), f32_at(bytes, at + 8)};
        if (std::isfinite(p.x) && std::isfinite(p.z)) take(p);
    }
}

}  // namespace

TrackOutline outline_from_fast_lane(std::string_view bytes) {
    if (bytes.size() < k_fast_lane_header || u32_at(bytes, 0) != k_fast_lane_version) return {};
    const auto declared = static_cast<std::int32_t>(u32_at(bytes, 4));
    const std::uint64_t count = declared > 0 ? static_cast<std::uint64_t>(declared) : 0;
    // In 64 bits: a header may declare up to 2^31 records, and the file must hold every one of them.
    if (k_fast_lane_header + k_fast_lane_record * count > bytes.size()) return {};

    // Two passes over the file rather than a copy of its points: the count comes from outside, and only
    // the 361 kept points need memory.
    std::size_t finite = 0;
    float min_x = std::numeric_limits<float>::max(), min_z = min_x;
    float max_x = std::numeric_limits<float>::lowest(), max_z = max_x;
    each_finite_point(bytes, static_cast<std::size_t>(count), [&](OutlinePoint p) {
        ++finite;
        min_x = std::min(min_x, p.x);
        max_x = std::max(max_x, p.x);
        min_z = std::min(min_z, p.z);
        max_z = std::max(max_z, p.z);
    });
    if (finite < 3) return {};

    // In double: the box of points near the ends of the f32 range is wider than the largest f32.
    const double extent_x = std::max(double{max_x} - min_x, double{k_min_extent});
    const double extent_z = std::max(double{max_z} - min_z, double{k_min_extent});
    const std::size_t step = std::max<std::size_t>(1, (finite + k_outline_samples - 1) / k_outline_samples);

    TrackOutline outline;
    outline.points.reserve(finite / step + 2);
    std::size_t index = 0;
    each_finite_point(bytes, static_cast<std::size_t>(count), [&](OutlinePoint p) {
        if (index++ % step != 0) return;
        outline.points.push_back({static_cast<float>((p.x - double{min_x}) / extent_x),
                                  static_cast<float>((p.z - double{min_z}) / extent_z)});
    });
    outline.points.push_back(outline.points.front());
    outline.aspect =
        static_cast<float>(std::min(extent_x / extent_z, double{std::numeric_limits<float>::max()}));
    return outline;
}

std::optional<TrackEntry> read_track_entry(std::string_view ui_track_json, std::string_view id,
                                           std::string_view layout) {
    const auto doc = read_ui_json(ui_track_json);
    if (!doc || !doc->is_object()) return std::nullopt;
    TrackEntry entry;
    entry.name = string_member(*doc, "name");
    if (entry.name.empty()) return std::nullopt;
    entry.id = id;
    entry.layout = layout;
    entry.country = string_member(*doc, "country");
    float length = number_member(*doc, "length");
    if (length < k_km_below) length *= 1000.0f;
    entry.length_m = saturating_cast<std::uint32_t>(length);
    entry.pitboxes = saturating_cast<std::uint32_t>(number_member(*doc, "pitboxes"));
    return entry;
}

std::optional<TrackEntry> next_layout_entry(std::string_view ui_folder, std::string_view id,
                                            std::span<const platform::FolderEntry> listing,
                                            std::size_t& cursor) {
    while (cursor < listing.size()) {
        const platform::FolderEntry& item = listing[cursor++];
        if (item.kind != platform::FileKind::Folder) continue;
        const auto json = find_entry_ignoring_case(platform::join(ui_folder, item.raw_name), "ui_track.json");
        if (!json) continue;
        if (auto entry = read_track_entry(*json, id, item.name)) return entry;
    }
    return std::nullopt;
}

std::vector<TrackEntry> track_folder_entries(std::string_view track_folder, std::string_view id) {
    const auto ui = find_entry_ignoring_case(track_folder, "ui");
    if (!ui) return {};
    // A circuit with layouts has no ui_track.json of its own: the listing made looking for it gives them.
    std::optional<std::vector<platform::FolderEntry>> listing;
    if (const auto root = find_entry_ignoring_case(*ui, "ui_track.json", &listing)) {
        if (auto only = read_track_entry(*root, id, "")) return {std::move(*only)};
    }
    if (!listing) {
        auto entries = platform::list_folder(*ui, platform::Listing::Kinds);
        if (!entries) return {};
        listing = std::move(*entries);
    }
    std::vector<TrackEntry> entries;
    std::size_t cursor = 0;
    while (auto entry = next_layout_entry(*ui, id, *listing, cursor))
        entries.push_back(std::move(*entry));
    name_and_sort_layouts(entries);
    return entries;
}

std::optional<std::string> first_existing_file(std::optional<std::string_view> layout_folder,
                                               std::string_view track_folder, std::string_view relative) {
    if (layout_folder) {
        auto path = platform::join(*layout_folder, relative);
        if (platform::file_kind(path) == platform::FileKind::File) return path;
    }
    auto path = platform::join(track_folder, relative);
    if (platform::file_kind(path) == platform::FileKind::File) return path;
    return std::nullopt;
}

std::shared_ptr<const TrackOutline> build_outline(std::string_view game_folder, const TrackEntry& entry) {
    const std::string track_folder =
        platform::join(platform::join(platform::join(game_folder, "content"), "tracks"), entry.id);
    if (platform::file_kind(track_folder) != platform::FileKind::Folder) {
        return std::make_shared<const TrackOutline>();
    }
    std::optional<std::string> layout_folder;
    if (!entry.layout.empty()) layout_folder = platform::join(track_folder, entry.layout);
    const auto path = first_existing_file(layout_folder, track_folder, "ai/fast_lane.ai");
    if (!path) return std::make_shared<const TrackOutline>();
    const auto bytes = platform::read_file(*path);
    if (!bytes) return std::make_shared<const TrackOutline>();
    return std::make_shared<const TrackOutline>(outline_from_fast_lane(*bytes));
}

std::string layout_label(std::string_view layout) {
    constexpr std::string_view prefix = "layout_";
    if (layout.starts_with(prefix)) layout.remove_prefix(prefix.size());
    std::string label(layout);
    std::replace(label.begin(), label.end(), '_', ' ');
    return label;
}

void name_and_sort_layouts(std::vector<TrackEntry>& entries) {
    std::map<std::string, std::size_t> uses;
    for (const auto& e : entries)
        ++uses[e.name];
    for (auto& e : entries) {
        if (uses[e.name] > 1) e.name += " \u2014 " + layout_label(e.layout);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TrackEntry& a, const TrackEntry& b) { return a.name < b.name; });
}

}  // namespace vd::ac
