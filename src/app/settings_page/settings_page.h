#pragma once

// SETTINGS: the frame around the settings views (the view strip, the picture behind, the requests the
// views leave). `panel` is the central panel's rectangle, min and max corners, for the picture behind.

#include <optional>
#include <span>
#include <string>

#include "games/assetto_corsa/catalogue.h"

namespace vd::app {

struct App;

void draw_settings_frame(App& app, float panel_left, float panel_top, float panel_right, float panel_bottom);

}  // namespace vd::app
