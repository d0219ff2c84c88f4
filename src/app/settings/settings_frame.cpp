/*
 * Works out, without drawing or touching the machine, when a new machine check is due and which
 * steps a change of looks calls for. The only state is the caller's `held_back` flag, which
 * carries an unfinished drag from frame to frame.
 */
#include "app/settings/settings_frame.h"

#include "platform/paths.h"

namespace vd::app {

bool same_game_folder(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    // Settles the absent cases first, so both values exist when they are read below.
    if (!a || !b) return a.has_value() == b.has_value();
    return platform::paths_equal(*a, *b);
}

bool machine_check_due(bool page_was_settings, const std::optional<std::optional<std::string>>& checked,
                       const std::optional<std::string>& current) {
    if (!page_was_settings) return false;
    return !checked || !same_game_folder(*checked, current);
}

LooksFollowUp looks_follow_up(const settings::SettingsOutcome& outcome, bool& held_back) {
    LooksFollowUp follow;
    if (outcome.looks_changed) {
        follow.install_theme = true;
        follow.set_zoom = true;
        if (outcome.zoom_dragging) {
            held_back = true;
            return follow;
        }
    } else if (!held_back || outcome.zoom_dragging) {
        // A frame without a change goes on only when a drag was held back and has now ended.
        return follow;
    }
    held_back = false;
    follow.save = true;
    follow.rebuild_fonts = true;
    return follow;
}

}  // namespace vd::app
