#pragma once

// The one picture of the installed game that every page draws from, built by the content scan.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "games/assetto_corsa/content/car_data.h"
#include "games/assetto_corsa/content/csp.h"
#include "games/assetto_corsa/content/tracks.h"

namespace vd::ac {

struct CarEntry {
    std::string id;  // the car folder's name
    std::string name = "Unknown";
    std::string brand = "Unknown";
    std::string description;
    std::string car_class = "street";
    std::string bhp_text = "0";
    std::string torque_text = "0";
    std::string weight_text = "1000";
    std::optional<std::int32_t> year;
    std::optional<IdealPressures> ideal_pressures;
    float power = 100.0f;
    float weight = 1000.0f;
    std::optional<SetupAdjustables> adjustables;
    bool operator==(const CarEntry&) const = default;
};

// A number no other call in this run has given.
std::uint64_t next_catalogue_generation();

// The lists by index: car_previews[i] and car_patch_config[i] describe cars[i]; track_patch_config[j]
// and outlines[j] describe tracks[j].
struct Catalogue {
    std::vector<CarEntry> cars;      // in the order the folder listing gave them
    std::vector<TrackEntry> tracks;  // one per drivable layout, by lower-cased name
    std::vector<std::optional<std::string>> car_previews;
    std::vector<bool> car_patch_config;
    std::vector<bool> track_patch_config;
    std::vector<std::shared_ptr<const TrackOutline>> outlines;  // shared read-only; a page may keep one
    std::vector<std::string> classes;  // as most cars spell each, most frequent first
    std::optional<std::string> game_folder;
    ShaderPatchState patch;
    // Which lists these are: every catalogue made gets its own (a copy shares it). Memos of views over the
    // lists key on it, so code that changes the lists in place must take a new one.
    std::uint64_t generation = next_catalogue_generation();
};

}  // namespace vd::ac
