#include "games/assetto_corsa/content/tracks.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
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

// Little-endian, as the game writes it: one load where the machine is little-endian too.
std::uint32_t u32_at(std::string_view bytes, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, sizeof v);
    if constexpr (std::endian::native == std::endian::big) v = std::byteswap(v);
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
    const auto keep = [&](OutlinePoint p) {
        outline.points.push_back({static_cast<float>((p.x - double{min_x}) / extent_x),
                                  static_cast<float>((p.z - double{min_z}) / extent_z)});
    };
    if (finite == count) {
        // Every record is a point: the kept ones are found by their place alone.
        for (std::size_t i = 0; i < finite; i += step) {
            const std::size_t at = k_fast_lane_header + k_fast_lane_record * i;
            keep({f32_at(bytes, at), f32_at(bytes, at + 8)});
        }
    } else {
        std::size_t index = 0;
        each_finite_point(bytes, static_cast<std::size_t>(count), [&](OutlinePoint p) {
            if (index++ % step == 0) keep(p);
        });
    }
    outline.points.push_back(outline.points.front());
    outline.aspect =
        static_cast<float>(std::min(extent_x / extent_z, double{std::numeric_limits<float>::max()}));
    return outline;
}

std::optional<TrackEntry> track_entry_from_ui(const std::optional<json::Value>& doc, std::string_view id,
                                              std::string_view layout) {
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

std::optional<TrackEntry> read_track_entry(std::string_view ui_track_json, std::string_view id,
                                           std::string_view layout) {
    return track_entry_from_ui(read_ui_json(ui_track_json), id, layout);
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

std::vector<TrackEntry> track_folder_entries(const platform::OpenFolder& tracks, std::string_view track,
                                             std::string_view id) {
    // Nearly every circuit has one layout, its ui_track.json spelled the usual way: read at once.
    const std::string ui = std::string(track) + "/ui";
    if (auto only = track_entry_from_ui(read_ui_json(tracks, ui + "/ui_track.json"), id, ""))
        return {std::move(*only)};
    // A circuit with layouts lists its ui folder once and reads each layout's file at once; other spellings
    // are looked for only where the usual one fails. A ui folder spelled otherwise is looked for by path.
    std::optional<std::vector<platform::FolderEntry>> listing;
    if (auto listed = tracks.list(ui, platform::Listing::Kinds))
        listing = std::move(*listed);
    else
        return track_folder_entries(tracks.path_of(track), id);
    constexpr std::string_view usual_name = "ui_track.json";
    // The usual spelling was read above; only another one is worth a read.
    if (const auto root = find_entry_ignoring_case(ui, usual_name, &listing);
        root && platform::file_name(*root) != usual_name) {
        if (auto only = track_entry_from_ui(read_ui_json(tracks, *root), id, "")) return {std::move(*only)};
    }
    std::vector<TrackEntry> entries;
    for (const platform::FolderEntry& item : *listing) {
        if (item.kind != platform::FileKind::Folder) continue;
        const std::string layout = ui + "/" + item.raw_name;
        auto entry =
            track_entry_from_ui(read_ui_json(tracks, layout + "/" + std::string(usual_name)), id, item.name);
        if (!entry) {
            const auto json = find_entry_ignoring_case(tracks.path_of(layout), usual_name);
            if (json && platform::file_name(*json) != usual_name)
                entry = read_track_entry(*json, id, item.name);
        }
        if (entry) entries.push_back(std::move(*entry));
    }
    name_and_sort_layouts(entries);
    return entries;
}

std::shared_ptr<const TrackOutline> build_outline(std::string_view game_folder, const TrackEntry& entry) {
    auto tracks =
        platform::OpenFolder::open(platform::join(platform::join(game_folder, "content"), "tracks"));
    if (!tracks) return std::make_shared<const TrackOutline>();
    return build_outline(*tracks, entry);
}

std::shared_ptr<const TrackOutline> build_outline(const platform::OpenFolder& tracks,
                                                  const TrackEntry& entry) {
    // The line read at once: only when that fails is it asked whether a file was there (one that cannot be
    // read is no line, and the track's own is not looked for).
    const auto outline_in = [&](const std::string& folder) -> std::shared_ptr<const TrackOutline> {
        const std::string line = folder + "/ai/fast_lane.ai";
        if (auto bytes = tracks.read(line))
            return std::make_shared<const TrackOutline>(outline_from_fast_lane(*bytes));
        if (tracks.kind(line) == platform::FileKind::File) return std::make_shared<const TrackOutline>();
        return nullptr;
    };
    if (!entry.layout.empty()) {
        if (auto outline = outline_in(entry.id + "/" + entry.layout)) return outline;
    }
    if (auto outline = outline_in(entry.id)) return outline;
    return std::make_shared<const TrackOutline>();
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
