#include "games/assetto_corsa/tracks.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace vd::ac {

namespace {

constexpr std::uint32_t k_fast_lane_version = 7;
constexpr std::size_t k_fast_lane_header = 16;
constexpr std::size_t k_fast_lane_record = 20;
constexpr float k_min_extent = 0.001f;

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
