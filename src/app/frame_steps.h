#pragma once

// The steps of one frame, in the order `app_update` runs them, for tests that drive a few of them.

#include <string>
#include <vector>

#include "app/app.h"

namespace vd::app {

inline constexpr double k_page_entrance_seconds = 0.28;

// Step 1: the catalogue once it came (an empty one for a scan that ended without it), then the plan's car,
// circuit and livery, then the first car and circuit when none is chosen.
void take_catalogue(App& app);
// Step 10: Ctrl K opens or closes the palette.
void toggle_palette_on_key(App& app);
// Step 12: Escape goes HOME when nothing above the page takes it.
void escape_goes_home(App& app);
// Step 13: restarts the entrance on a page change; the eased progress, and whether it still moves.
float page_entrance(App& app, double now, bool& moving);
// Whether work that reaches the network (the server list, the update check) may start in this frame: from
// the second frame on. The HTTP library is loaded by the first request, and loading it beside the first
// frame delays the window's first picture. Where it may not yet, the next frame is asked for.
bool network_may_start(App& app);

}  // namespace vd::app
