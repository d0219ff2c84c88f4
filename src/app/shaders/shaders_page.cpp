#include "app/shaders/shaders_page.h"

#include "app/app.h"
#include "app/settings_page/settings_requests.h"
#include "app/shaders/patch_builds.h"
#include "games/assetto_corsa/content_scan.h"
#include "settings/rows.h"

namespace vd::app {

std::string_view patch_badge(const ac::ShaderPatchState& state) {
    if (state.has_loader && state.has_folder) return "INSTALLED";
    if (state.has_loader || state.has_folder) return "HALF THERE";
    return "NOT INSTALLED";
}

void draw_shaders_page(const std::optional<ac::ShaderPatchState>& patch, App& app,
                       const std::string& game_folder, float, const std::optional<std::string>&,
                       const std::shared_ptr<const ac::Catalogue>&) {
    const ac::ShaderPatchState state = patch.value_or(ac::ShaderPatchState{});
    settings::settings_section("CUSTOM SHADERS PATCH", [&] {
        settings::value_row("STATE", std::string(patch_badge(state)));
        settings::value_row("VERSION", state.version);
        settings::hint_text(ac::shader_patch_state_text(state));
    });
    if (draw_patch_builds_section(app, game_folder)) {
        // The game folder changed under the patch: look at it again, keeping what was dropped.
        app.pending_plan = selection_snapshot(app);
        if (app.os) app.scan = ac::start_content_scan(*app.os, app.game_folder_override);
    }
}

}  // namespace vd::app
