#include "app/shaders/shaders_page.h"

#include "app/app.h"
#include "app/settings_page/settings_requests.h"
#include "app/shaders/patch_builds.h"
#include "games/assetto_corsa/content_scan.h"
#include "kit/theme.h"
#include "kit/widget.h"
#include "settings/rows.h"

#include <imgui.h>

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
    bool look_again = draw_patch_builds_section(app, game_folder);
    settings::settings_section("TAKE IT OUT", [&] {
        settings::hint_text(
            "Removes the loader and the patch's folder, and nothing under content. Your own settings in "
            "Documents stay for next time.");
        ImGui::Dummy({0, 8});
        const bool there = state.has_loader || state.has_folder;
        ImGui::BeginDisabled(!there);
        const bool pressed = settings::action_button("REMOVE IT", false).clicked;
        ImGui::EndDisabled();
        if (pressed && there) {
            app.shaders_message = ac::remove_shader_patch(game_folder);
            look_again = true;
        }
    });
    if (app.shaders_message) {
        ImGui::Dummy({0, 8});
        const kit::TextStyle style{kit::Family::Proportional, 12.0f};
        const std::string& text = app.shaders_message->text;
        const kit::Response r = kit::reserve(0, kit::text_size(text, style), kit::Sense::Hover);
        kit::paint_text(
            *ImGui::GetWindowDrawList(), r.rect.Min, text, style,
            kit::theme_colour(app.shaders_message->good ? kit::Slot::good : kit::Slot::accent_warm));
    }
    if (look_again) {
        // The game folder changed under the patch: look at it again, keeping what was dropped.
        app.pending_plan = selection_snapshot(app);
        if (app.os) app.scan = ac::start_content_scan(*app.os, app.game_folder_override);
    }
}

}  // namespace vd::app
