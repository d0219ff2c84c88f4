#include "family/best_laps.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

#include "base/text.h"
#include "platform/platform.h"

namespace vd::family {

Result<std::vector<TrackRecord>> parse_records(std::string_view text) {
    return json::read<std::vector<TrackRecord>>(text);
}

std::vector<TrackRecord> best_laps(std::vector<TrackRecord> records) {
    // One per car, circuit and layout, kept at the place of the key's first record. The three ids are
    // kept apart, so ids that hold the joining "|" never run into each other.
    std::vector<TrackRecord> kept;
    std::map<std::tuple<std::string, std::string, std::string>, std::size_t> place;
    for (TrackRecord& r : records) {
        if (r.time_ms <= 0 || r.car_id.empty() || r.track_name.empty()) continue;
        auto [at, fresh] = place.try_emplace({r.car_id, r.track_name, r.track_config}, kept.size());
        if (fresh)
            kept.push_back(std::move(r));
        else
            kept[at->second] = std::move(r);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const TrackRecord& a, const TrackRecord& b) {
        auto by_date = compare_bytes(a.date, b.date);
        if (by_date != 0) return by_date > 0;
        return a.time_ms < b.time_ms;
    });
    return kept;
}

std::vector<TrackRecord> read_best_laps(std::string_view path) {
    // The limited read never takes more than the limit, even from a file that grows meanwhile.
    auto text = platform::read_file(path, k_records_read_limit);
    if (!text) return {};
    auto records = parse_records(*text);
    if (!records) return {};
    return best_laps(std::move(*records));
}

std::optional<std::int32_t> best_time_among(std::span<const TrackRecord> records, std::string_view car_id,
                                            std::string_view circuit_id, std::string_view layout) {
    std::optional<std::int32_t> best;
    for (const TrackRecord& r : records)
        if (r.car_id == car_id && r.track_name == circuit_id && r.track_config == layout &&
            (!best || r.time_ms < *best))
            best = r.time_ms;
    return best;
}

}  // namespace vd::family
