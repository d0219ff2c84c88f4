#pragma once

// ONLINE: the public servers, their filters and joining one.

#include <optional>
#include <span>
#include <string>

#include "games/assetto_corsa/catalogue.h"

namespace vd::app {

struct App;

void draw_online_page(App& app, const std::string& game_folder, std::span<const ac::CarEntry> cars,
                      std::span<const ac::TrackEntry> tracks);

}  // namespace vd::app
