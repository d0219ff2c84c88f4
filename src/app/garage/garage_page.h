#pragma once

// GARAGE: the chosen car's setups, the setup editor and the engineer's notes.

#include <optional>
#include <span>
#include <string>

#include "games/assetto_corsa/catalogue.h"

namespace vd::app {

struct App;

void draw_garage_page(App& app, const std::string& game_folder, std::span<const ac::CarEntry> cars,
                      std::span<const ac::TrackEntry> tracks);

}  // namespace vd::app
