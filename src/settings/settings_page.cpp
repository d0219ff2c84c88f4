/*
 * Draws the Appearance view with its live controls, and for every other view shows a single card
 * saying what is not built yet.
 */
#include "settings/settings_page.h"

#include <imgui.h>

#include "kit/text_block.h"
#include "settings/appearance.h"

namespace vd::settings {

// The switch has no default label, so a compiler can warn when a new view gets no note. Appearance
// breaks out to the empty string because draw_settings_page gives it real controls and does not
// ask for its note.
std::string_view unbuilt_view_note(SettingsView view) {
    switch (view) {
        case SettingsView::Game:
            return "The game's own picture settings \u2014 resolution, sizes and picture options from its "
                   "video.ini \u2014 are not in this build yet.";
        case SettingsView::ThisMachine:
            return "What was found on this machine \u2014 the game, where the session is written, the Steam "
                   "account, the bridge and the shader patch \u2014 is not shown in this build yet.";
        case SettingsView::Folders:
            return "Choosing the game's folder and its Documents folder by hand is not in this build yet; "
                   "both are found on their own.";
        case SettingsView::Presets:
            return "Saved session plans \u2014 keeping what is chosen now under a name, using or forgetting "
                   "one \u2014 are not in this build yet.";
        case SettingsView::Behaviour:
            return "The window, update and game-start switches are not in this build yet; the settings file "
                   "still keeps them.";
        case SettingsView::Appearance:
            break;
    }
    return "";
}

void draw_settings_page(const SettingsPageParts& parts, SettingsOutcome& outcome) {
    // The view that shown_settings_view returns, not the raw parts.view, decides both the branch
    // and the note, so the two cannot disagree.
    const SettingsView view = shown_settings_view(parts.view);
    if (view == SettingsView::Appearance) {
        draw_appearance(parts.kept, outcome);
        return;
    }
    kit::empty_state_card(unbuilt_view_note(view));
}

}  // namespace vd::settings
