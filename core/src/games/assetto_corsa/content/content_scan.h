#pragma once

// The content scan: a worker thread that reads the installed game into a `Catalogue` and sends it over
// its channel once. It only reads, keeps nothing between runs and reports nothing: whatever can't be
// read is left out.

#include <optional>
#include <string>
#include <string_view>

#include "base/channel.h"
#include "games/assetto_corsa/content/catalogue.h"
#include "json/value.h"
#include "platform/platform.h"

namespace vd::ac {

// Starts the "scan-content" thread and returns at once. `os` must outlive the thread (the real machine
// does). When the thread can't start, the receiver is closed without an answer. Dropping the receiver
// lets a scan that is no longer wanted end without sending.
// With `finish_installs` (the first scan of a run, while no install runs), installs a kill cut off are
// finished first, so the scan finds the old item or the whole new one.
Receiver<Catalogue> start_content_scan(const platform::Os& os,
                                       std::optional<std::string> game_folder_override,
                                       bool finish_installs = false);

// The whole scan of one game folder, on the calling thread with helpers of its own: as many threads as
// scan_threads gives for the cores the process may run on and those free when it starts.
Catalogue scan_game_folder(std::string_view game_folder);
// One a free core, from 4 to 8, and never more than the cores the process may run on.
std::size_t scan_threads(std::size_t usable_cores, std::size_t free_cores);

// The thread's body: finds the game, scans it with `scan_folder` and sends once; when nobody waits for the
// answer any more the folder is not scanned at all.
using FolderScan = Catalogue (*)(std::string_view game_folder);
void scan_game(const Sender<Catalogue>& sender, const platform::Os& os,
               const std::optional<std::string>& game_folder_override,
               FolderScan scan_folder = scan_game_folder, bool finish_installs = false);

// A car's entry from its parsed ui_car.json (data files not read).
CarEntry car_entry_from_ui(std::string id, const json::Value& ui);

// Each distinct trimmed, lower-cased class once, most frequent first, ties in byte order; empty ones
// are not counted.
std::vector<std::string> classes_by_frequency(const std::vector<CarEntry>& cars);

// The catalogue as JSON, for checking a scan against a real folder by eye (`catalogue-dump`). Outlines
// are given as their point count and aspect.
std::string catalogue_json(const Catalogue& catalogue);

}  // namespace vd::ac
