#pragma once

// The best laps as the launcher holds them: read once from `records.json` in the data folder into the
// App's cache, and read again only after the cache is dropped (after every drive) or the data folder
// changes. HOME, the DRIVE bar, the after-drive card and the RECORDS page ask only through these.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "family/best_laps.h"

namespace vd::app {

struct App;

// The three numbers over the RECORDS page's list.
struct RecordCounts {
    std::size_t best_laps = 0;
    std::size_t circuits = 0;  // different circuit ids: layouts count once
    std::size_t cars = 0;
    bool operator==(const RecordCounts&) const = default;
};

// What the RECORDS page made of the list, kept with it while the search text and the catalogue stay.
struct RecordsView {
    bool made = false;
    std::string search;
    std::uint64_t catalogue = 0;  // the catalogue's generation; 0 before it arrives
    RecordCounts counts;
    std::vector<std::size_t> shown;  // positions in the list of the records that pass the search
};

struct RecordsCache {
    std::string path;                          // the file the list was read from
    std::vector<family::TrackRecord> records;  // newest first; empty when the file could not be had
    std::uint64_t load = 0;                    // which read this is: a new number for every read
    RecordsView view;                          // the page\'s work on the list
};

// The RECORDS page's own state: its search, and the list that HOME, the DRIVE bar and the after-drive
// card ask through the functions below.
struct RecordsPageState {
    std::string search;
    // The best laps, read once per data folder until a drive ends; none until first asked for.
    std::optional<RecordsCache> cache;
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
