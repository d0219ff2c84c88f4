#pragma once

// The rules of the frame around the SETTINGS page: when the machine is looked at again, and what a change
// of looks sets in motion.

#include <optional>
#include <string>

#include "app/settings/settings_view.h"

namespace vd::app {

// Two game folders are one when both are absent or both name the same path component by component.
bool same_game_folder(const std::optional<std::string>& a, const std::optional<std::string>& b);

// The machine is looked at again from the page's second frame on (the page was SETTINGS when the frame
// began) whenever the last check was not for the current game folder; `checked` is none before the first.
bool machine_check_due(bool page_was_settings, const std::optional<std::optional<std::string>>& checked,
                       const std::optional<std::string>& current);

// What a frame of the page sets in motion for the looks. While the Size slider is held only the zoom
// follows it: saving and building the fonts again (hundreds of milliseconds) wait until it is let go.
struct LooksFollowUp {
    bool save = false;
    bool install_theme = false;
    bool rebuild_fonts = false;
    bool set_zoom = false;
    bool operator==(const LooksFollowUp&) const = default;
};
// `held_back` is true while a dragged change has not been saved and its fonts not built; kept by the
// caller between frames.
LooksFollowUp looks_follow_up(const settings::SettingsOutcome& outcome, bool& held_back);

}  // namespace vd::app
