#pragma once

// The best laps as the launcher holds them: read once from `records.json` in the data folder into the
// App's cache, and read again only after the cache is dropped (after every drive) or the data folder
// changes. HOME, the DRIVE bar, the after-drive card and the RECORDS page ask only through these.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "family/best_laps.h"

namespace vd::app {

struct App;

struct RecordsCache {
    std::string path;                          // the file the list was read from
    std::vector<family::TrackRecord> records;  // newest first; empty when the file could not be had
    std::uint64_t load = 0;                    // which read this is: a new number for every read
};

// Makes sure the cache belongs to the current data folder, reading the file when it does not.
void load_records(App& app);

// The best time for exactly this car, circuit and layout (bytewise), loading first.
std::optional<std::int32_t> best_time_for(App& app, std::string_view car_id, std::string_view circuit_id,
                                          std::string_view layout);

// Forgets the list, so the next question reads the file again.
void drop_records_cache(App& app);

// A lap time as "m:ss.mmm"; minutes are not capped (3600000 ms is "60:00.000").
std::string lap_time_text(std::int32_t ms);

}  // namespace vd::app
