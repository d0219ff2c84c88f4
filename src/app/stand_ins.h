#pragma once

// What the frame calls of modules that are still being written, each under the name it will have. Every
// one does nothing or finds nothing, so the frame runs whole meanwhile; each goes once its module is in.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vd::chrome {
class Gui;
}

namespace vd::app {

struct App;

// ---- patch builds ----

struct PatchVersions {
    std::vector<std::string> versions;  // in the site's order
    std::optional<std::string> recommended;
    bool operator==(const PatchVersions&) const = default;
};

// ---- best laps and the engineer's notes ----

// Drops the cached best laps so the next reader loads the file anew.
void drop_records_cache(App& app);
// Drops the GARAGE page's cached car so it reloads setups and notes.
void drop_garage_car_cache(App& app);
std::optional<std::uint32_t> best_time_for(App& app, std::string_view car_id, std::string_view circuit_id,
                                           std::string_view layout);

// One remembered session of the engineer's notes.
struct Remembered {
    std::string started;
    std::uint64_t laps = 0;
    std::vector<std::string> findings;
};
// The newest remembered session for the car and circuit in the notes folder (none when no folder given:
// the default one).
std::optional<Remembered> read_followup(const App& app, std::string_view car_id, std::string_view circuit_id);

// ---- the after-drive card ----

// Draws the card while `debrief` holds one and applies its buttons.
void draw_after_drive_card(App& app, chrome::Gui& gui);

}  // namespace vd::app
