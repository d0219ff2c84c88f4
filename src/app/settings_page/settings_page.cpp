/*
 * Shows one fixed note in place of the settings, so neither the App nor the panel's rectangle is
 * read.
 */
#include "app/settings_page/settings_page.h"

#include "app/app.h"
#include "app/pages.h"

namespace vd::app {

void draw_settings_frame(App&, float, float, float, float) {
    missing_page_note(
        "Settings are on their way: the game's own settings, its folders, presets, looks and how the "
        "launcher behaves will show here.");
}

}  // namespace vd::app
