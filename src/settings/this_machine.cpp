/*
 * Shows the finished machine check as a column of sections, or a waiting line while its slot holds
 * no facts. A press on one of its buttons does the work at once, keeps the resulting text in
 * app.machine_last_press and starts the check again, so later frames draw from fresh facts.
 */
#include "settings/this_machine.h"

#include <imgui.h>

#include "app/app.h"
#include "base/text.h"
#include "games/assetto_corsa/csp.h"
#include "settings/bridge_section.h"
#include "settings/rows.h"

namespace vd::settings {

void draw_this_machine_view(app::App& app) {
    // This points into the slot and is not a copy, so it is good only while the slot keeps these
    // facts.
    const auto* facts = std::get_if<ac::MachineFacts>(&app.machine_check.slot);
    if (!facts) {
        settings_section("LOOKING", [] { hint_text("looking at this machine"); });
        // Asking for another frame keeps the page polling the slot, so the result appears without
        // any input from the user.
        if (app.window) app.window->request_repaint();
        return;
    }
    settings_section("THE GAME", [&] {
        value_row("INSTALL FOLDER",
                  facts->game_folder ? std::optional(utf8_lossy(*facts->game_folder)) : std::nullopt);
    });
    settings_section("WHERE THE SESSION IS WRITTEN", [&] {
        value_row("RACE.INI", facts->race_ini ? std::optional(utf8_lossy(*facts->race_ini)) : std::nullopt);
        if (facts->race_ini && !facts->race_ini_ok)
            warning_text("It is not there yet; the first drive writes it.");
    });
    settings_section("WHO IS DRIVING", [&] {
        value_row("STEAM", facts->steam_user ? std::optional(facts->steam_user->persona_name) : std::nullopt);
    });
    // The press is carried out of the section and acted on at the end, because the shader patch
    // section still has to read facts before the check is started again.
    bool bridge_fetch_requested = false;
    if (app.os) settings_section("THE BRIDGE", [&] { bridge_fetch_requested = bridge_section(*app.os); });
    settings_section("CUSTOM SHADERS PATCH", [&] {
        const ac::ShaderPatchState patch = facts->patch.value_or(ac::ShaderPatchState{});
        value_row("STATE", ac::shader_patch_state_text(patch));
        ImGui::Dummy({0, 8});
        const bool there = patch.has_loader || patch.has_folder;
        ImGui::BeginDisabled(!there);
        const bool pressed = action_button("TAKE IT OUT", false).clicked;
        ImGui::EndDisabled();
        if (pressed && there) {
            app.machine_last_press = ac::remove_shader_patch(facts->game_folder).text;
            if (app.os) app.machine_check.start(*app.os, facts->game_folder, app.documents_override);
            // This leaves the section's lambda and not the whole function; the code after the
            // section still runs.
            return;
        }
        if (app.machine_last_press) {
            ImGui::Dummy({0, 8});
            value_row("LAST PRESS", *app.machine_last_press);
        }
    });
    if (bridge_fetch_requested && app.os) {
        app.machine_last_press = fetch_bridge(*app.os, updater::machine_bridge_fetch_setup());
        app.machine_check.start(*app.os, facts->game_folder, app.documents_override);
    }
}

}  // namespace vd::settings
