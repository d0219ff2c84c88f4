#pragma once

// The LIBRARY page's Add content view: where dropped cars and circuits are listed and installed.

#include <optional>
#include <string>

namespace vd::app {

struct App;

// `game_folder` none when the game is not known; `car_id` the DRIVE page's chosen car, for its liveries.
void add_content_panel(App& app, const std::optional<std::string>& game_folder,
                       const std::optional<std::string>& car_id);

}  // namespace vd::app
