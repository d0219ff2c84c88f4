#pragma once

// THIS MACHINE: what was found on this machine (the game, where the session is written, who is driving,
// the bridge, the shader patch), drawn into the SETTINGS page's scroll area.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/settings/settings_view.h"
#include "games/assetto_corsa/machine/machine_check.h"

namespace vd::app {
struct App;
}

namespace vd::settings {

// One section's labelled rows (an absent value reads "not found") and the quiet line under them.
struct MachineRows {
    std::vector<std::pair<std::string_view, std::optional<std::string>>> rows;
    std::string_view hint;
    bool operator==(const MachineRows&) const = default;
};

// What the sections around THE BRIDGE show for one answer of the machine check.
struct MachineView {
    MachineRows game;
    MachineRows session;
    MachineRows driver;
    MachineRows patch;
    bool offer_take_it_out = false;                     // the patch has its loader or its folder
    std::optional<std::string> documents_warning;       // under the session's rows
    std::optional<std::string> launch_options_warning;  // under the game's rows
};
MachineView machine_view(const ac::MachineFacts& facts);

// LOOKING until the machine check answers, then the five sections. TAKE IT OUT takes the patch out of
// `game_folder` (the content scan's), keeps what that said as LAST PRESS and asks for a new check.
void draw_this_machine_view(app::App& app, const std::optional<std::string>& game_folder,
                            SettingsOutcome& outcome);

}  // namespace vd::settings
