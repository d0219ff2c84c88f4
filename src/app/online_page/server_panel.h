#pragma once

// The ONLINE page's right-hand column: the chosen server with its Join, or JOIN A SERVER by address.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/online_page/server_list.h"
#include "games/assetto_corsa/content/catalogue.h"

namespace vd::app {

struct App;

// Why Join is off for a server, when nothing else on the panel says it: no game found, or none of the
// server's cars here. None while Join works or waits.
std::optional<std::string> join_off_reason(const PanelModel& model, bool have_game_folder);

// A car folder id as a name a player reads, for cars that are not here to ask: "ks_ferrari_488_gt3" ->
// "Ferrari 488 GT3" (the game's own prefix dropped, words of three letters, or four with a digit,
// upper-cased).
std::string readable_car_id(std::string_view id);

// "Not installed here: A, B, C" naming at most `shown` cars, "… and N more" past them; empty for none.
std::string missing_cars_line(std::span<const std::string> ids, std::size_t shown = 3);

// Draws the panel into `area` and starts a join when Join (or JOIN) is pressed. `known_ids` are the
// installed circuit ids, one per layout.
// With `back_to_list` (the page is one column at a time) the panel offers a way back; true when it was
// pressed.
bool draw_server_panel(App& app, const ImRect& area, const std::string& game_folder,
                       std::span<const ac::CarEntry> cars, std::span<const ac::TrackEntry> tracks,
                       std::span<const std::string> known_ids, bool back_to_list = false);

}  // namespace vd::app
