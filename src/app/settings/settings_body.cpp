/*
 * Passes the frame to the one view that is chosen and gives it just the parts of the app it works
 * with. What the user does in a view comes back through the shared `outcome`, except for the game
 * view, which is not given one.
 */
#include "app/settings/settings_body.h"

#include <imgui.h>

#include "app/app.h"
#include "app/settings/appearance.h"
#include "app/settings/behaviour.h"
#include "app/settings/folders.h"
#include "app/settings/game/game_view.h"
#include "app/settings/presets.h"
#include "app/settings/this_machine.h"
#include "games/assetto_corsa/machine/documents.h"

namespace vd::settings {

void draw_settings_page(app::App& app, const SettingsPageInputs& inputs, SettingsOutcome& outcome) {
    app::SettingsPageState& page = app.settings_page;
    // The stored view is mapped to one that can be shown before the switch sees it.
    const SettingsView view = shown_settings_view(page.view);
    switch (view) {
        case SettingsView::Appearance:
            draw_appearance(app.kept, outcome, &page.appearance_layout);
            return;
        case SettingsView::ThisMachine:
            draw_this_machine_view(app, inputs.game_folder, outcome);
            return;
        case SettingsView::Folders:
            // This view needs the machine; without one the column stays empty, as it does for
            // Behaviour and Game below.
            if (app.os) {
                draw_folders(page.folder_form, {app.game_folder_override, app.documents_override}, *app.os,
                             ImGui::GetTime(), outcome);
            }
            return;
        case SettingsView::Presets:
            // The flag is true once the plan names a car; an empty name counts as none.
            draw_presets(page.preset_name_text, app.kept.presets, !inputs.snapshot_car.empty(), outcome);
            return;
        case SettingsView::Behaviour:
            if (app.os) {
                draw_behaviour(app.kept, page.engineer_at_text, {app.engineer_path, app.engineer_version},
                               *app.os, outcome);
            }
            return;
        case SettingsView::Game:
            if (app.os) {
                draw_game_view(app::game_documents(app), page.video_ini, inputs.livery_picture);
            }
            return;
    }
}

}  // namespace vd::settings
