#pragma once

// DRIVE: the car, circuit and session pickers, the hero picture and the Drive bar that starts the game.

#include <optional>
#include <span>
#include <string>

#include "games/assetto_corsa/catalogue.h"

namespace vd::app {

struct App;

void draw_drive_page(App& app, const std::string& game_folder, std::span<const ac::CarEntry> cars,
                     std::span<const ac::TrackEntry> tracks,
                     std::span<const std::optional<std::string>> car_previews);

}  // namespace vd::app
