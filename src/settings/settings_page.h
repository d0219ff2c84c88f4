#pragma once

// The SETTINGS page's body: the chosen view drawn as a column into the page's scroll area. The main frame
// draws the header, the strip and the scroll area around it and acts on the outcome afterwards.

#include "kept/settings.h"
#include "settings/settings_view.h"

namespace vd::settings {

// What the page borrows from the application for one frame.
struct SettingsPageParts {
    SettingsView view = SettingsView::ThisMachine;
    kept::Kept& kept;
};

// What a view that is not in this build yet says instead of its controls.
std::string_view unbuilt_view_note(SettingsView view);

void draw_settings_page(const SettingsPageParts& parts, SettingsOutcome& outcome);

}  // namespace vd::settings
