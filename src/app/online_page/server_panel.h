#pragma once

// The ONLINE page's right-hand column: the chosen server with its Join, or JOIN A SERVER by address.

#include <span>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "games/assetto_corsa/catalogue.h"

namespace vd::app {

struct App;

// Draws the panel into `area` and starts a join when Join (or JOIN) is pressed. `known_ids` are the
// installed circuit ids, one per layout.
void draw_server_panel(App& app, const ImRect& area, const std::string& game_folder,
                       std::span<const ac::CarEntry> cars, std::span<const ac::TrackEntry> tracks,
                       std::span<const std::string> known_ids);

}  // namespace vd::app
