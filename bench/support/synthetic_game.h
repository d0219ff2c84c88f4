#pragma once

// Makes a game folder of any size that looks like a real one to the content scan: cars with
// ui/ui_car.json, liveries with ui_skin.json and previews, data files loose in data/ or packed in
// data.acd; circuits with one or several layouts, ui_track.json files and AI lines (fast_lane.ai); a
// shader patch. Everything is made from the item numbers alone, so the same options give the same tree.
//
// Used by the benchmarks and by tests that want a realistic game without shipping one.

#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vd::bench {

struct SyntheticGameOptions {
    std::size_t cars = 1000;
    std::size_t liveries_per_car = 5;
    std::size_t circuits = 300;
    // Every n-th car keeps its data packed in data.acd instead of a loose data folder (0: none packed).
    std::size_t packed_every = 2;
    // Every n-th circuit has three layouts instead of one (0: none).
    std::size_t layouts_every = 4;
    // Points of each AI line; real lines hold a few thousand.
    std::size_t line_points = 3000;
    // Bytes of each livery preview picture (filler, not a real picture).
    std::size_t preview_bytes = 4096;
};

struct SyntheticGame {
    std::size_t files = 0;
    std::size_t bytes = 0;
};

// Writes the game into `folder` (made if missing; existing files of the same names are replaced).
Result<SyntheticGame> write_synthetic_game(std::string_view folder, const SyntheticGameOptions& options = {});

// The car id and circuit id of item `n`, as the generator names them.
std::string synthetic_car_id(std::size_t n);
std::string synthetic_circuit_id(std::size_t n);

}  // namespace vd::bench
