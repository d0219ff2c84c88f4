#pragma once

// RECORDS: the best laps kept on this machine, newest first, with three counters, a search field and
// "Again" on every lap, which plans the same car and circuit on the DRIVE page.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/media/records.h"
#include "family/best_laps.h"
#include "games/assetto_corsa/content/catalogue.h"
#include "kit/text.h"

namespace vd::app {

struct App;

// ---- what the page shows ----

// The whole list's numbers: laps, different circuit ids and different car ids (bytewise).
RecordCounts count_records(std::span<const family::TrackRecord> records);

// The installed car with this id (the first), and the layout of this circuit and layout id, else, for an
// empty layout id, the circuit's first layout. Ids compare bytewise.
std::optional<std::size_t> record_car(std::span<const ac::CarEntry> cars, std::string_view car_id);

// Where a row's names start in a row `width` wide: after the circuit's and the car's pictures, or, in a
// row too narrow to keep 240 points for the names beside both, after the circuit's alone (the car's
// picture gives way).
struct RecordRowLayout {
    bool car_picture = true;
    float text_left = 226;
    bool operator==(const RecordRowLayout&) const = default;
};
RecordRowLayout record_row_layout(float width);
std::optional<std::size_t> record_layout(std::span<const ac::TrackEntry> tracks, std::string_view circuit_id,
                                         std::string_view layout);

// Positions of the records that pass the search: trimmed and lower-cased, it is looked for in the
// lower-cased car id, circuit id, layout id and installed car's name. An empty search passes all.
std::vector<std::size_t> filter_records(std::span<const family::TrackRecord> records, std::string_view search,
                                        std::span<const ac::CarEntry> cars);

// The texts of one row, ready to draw: the file's texts with control characters as spaces.
struct BestLapRowTexts {
    std::string circuit;  // the layout's name, else "{circuit} - {layout}", else the circuit id
    std::string car;      // the car's name, else its id
    std::string time;     // "m:ss.mmm"
    std::string detail;   // "{date}  ·  {source}", or the date alone; the date readable
    bool operator==(const BestLapRowTexts&) const = default;
};
// The date as the player's `clock` reads it.
BestLapRowTexts best_lap_row_texts(const family::TrackRecord& record, std::span<const ac::CarEntry> cars,
                                   std::span<const ac::TrackEntry> tracks, const kit::LocalClock& clock);

// A text from a file as it may be drawn: every control character a space.
std::string shown_text(std::string_view text);

// "Again": the record's car and circuit become the DRIVE page's choice where installed (a missing one
// leaves that choice as it was), and the DRIVE page opens.
void apply_again(App& app, const family::TrackRecord& record, std::span<const ac::CarEntry> cars,
                 std::span<const ac::TrackEntry> tracks);

// ---- drawing ----

// The page body for one frame, "Again" included.
void draw_records_page(App& app);

// "Newest first" and the search field over the App's search text.
void records_filter_row(std::string& search);

// The visible rows of the list in a scroll area; the record whose "Again" was pressed, if any.
std::optional<family::TrackRecord> best_lap_rows(App& app, std::span<const family::TrackRecord> records,
                                                 std::span<const std::size_t> shown,
                                                 const ac::Catalogue* catalogue);

}  // namespace vd::app
