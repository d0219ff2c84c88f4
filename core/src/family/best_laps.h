#pragma once

// The driver's best laps, which the engineer keeps in `records.json` in the data folder. The launcher
// only reads the file: into one list per car, circuit and layout, newest first.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "json/record.h"

namespace vd::family {

// One best lap. Every key is required.
struct TrackRecord {
    std::string car_id;
    std::string track_name;    // the circuit's folder id
    std::string track_config;  // the layout id; empty for a circuit with one layout
    std::int32_t time_ms = 0;
    std::string driver_name;
    std::string date;  // as the engineer writes it; compared as bytes only
    std::string source;
    bool operator==(const TrackRecord&) const = default;
};

constexpr auto json_mapping(const TrackRecord*) {
    using namespace vd::json;
    return record<TrackRecord>("TrackRecord", field("car_id", &TrackRecord::car_id, required),
                               field("track_name", &TrackRecord::track_name, required),
                               field("track_config", &TrackRecord::track_config, required),
                               field("time_ms", &TrackRecord::time_ms, required),
                               field("driver_name", &TrackRecord::driver_name, required),
                               field("date", &TrackRecord::date, required),
                               field("source", &TrackRecord::source, required));
}

// A records file larger than this is not read.
inline constexpr std::size_t k_records_read_limit = 10u << 20;

// The file's text as it stands: an array of records, each an object or an array of the seven values;
// one bad element fails the whole file.
Result<std::vector<TrackRecord>> parse_records(std::string_view text);

// The list as it is shown: records with a positive time, a car and a circuit; one per car, circuit and
// layout, the later in the file winning whatever its time; newest date first (bytewise), then the
// faster. The order of equal records is kept.
std::vector<TrackRecord> best_laps(std::vector<TrackRecord> records);

// The file at `path` made into that list; empty when it is missing, too large or unreadable in any way.
std::vector<TrackRecord> read_best_laps(std::string_view path);

// The smallest time among the records for exactly this car, circuit and layout (bytewise; an empty
// layout matches only an empty one).
std::optional<std::int32_t> best_time_among(std::span<const TrackRecord> records, std::string_view car_id,
                                            std::string_view circuit_id, std::string_view layout);

}  // namespace vd::family
