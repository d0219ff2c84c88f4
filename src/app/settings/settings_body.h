#pragma once

// The SETTINGS page's body: the chosen view drawn as a column into the page's scroll area. The frame
// around it (src/app/settings_page) draws the subtitle, the strip and the scroll area, and acts on the
// outcome afterwards.

#include <optional>
#include <string>

#include "app/settings/settings_view.h"
#include "art/thumbs.h"
#include "games/assetto_corsa/content/catalogue.h"

namespace vd::app {
struct App;
}

namespace vd::settings {

// What the frame found out for the page before drawing it.
struct SettingsPageInputs {
    std::optional<std::string> game_folder;      // of the last finished content scan
    const ac::Catalogue* catalogue = nullptr;    // none while the game is being looked for
    std::optional<art::Texture> livery_picture;  // the chosen car and livery's, once loaded
    std::string snapshot_car;                    // the car of the plan as chosen now
};

void draw_settings_page(app::App& app, const SettingsPageInputs& inputs, SettingsOutcome& outcome);

}  // namespace vd::settings
