#pragma once

// THIS MACHINE: what was found on this machine (the game, where the session is written, who is driving,
// the bridge, the shader patch), drawn into the SETTINGS page's scroll area.

namespace vd::app {
struct App;
}

namespace vd::settings {

void draw_this_machine_view(app::App& app);

}  // namespace vd::settings
