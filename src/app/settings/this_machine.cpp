/*
 * Turns the machine check's answer into rows of text, draws them, and carries out the presses made
 * on them. `machine_view` only builds text; `draw_this_machine_view` draws it and remembers what
 * was pressed until all sections are done. A bridge fetch spans many frames: it is started by a
 * press, kept in the page's state and asked for its answer at the start of each later draw.
 * Removing the patch and fetching the bridge both report through the same LAST PRESS text.
 */
#include "app/settings/this_machine.h"

#include <imgui.h>

#include "app/app.h"
#include "app/settings/bridge_section.h"
#include "app/settings/rows.h"
#include "app/shaders/patch_builds.h"
#include "base/text.h"
#include "games/assetto_corsa/content/csp.h"
#include "platform/host.h"
#include "platform/paths.h"

namespace vd::settings {

namespace {

// A path need not be valid UTF-8, so it is converted for display only. An absent path stays
// absent, which lets the row say that nothing was found.
std::optional<std::string> shown_path(const std::optional<std::string>& path) {
    if (!path) return std::nullopt;
    return utf8_lossy(*path);
}

void draw_rows(const MachineRows& section) {
    for (const auto& [label, value] : section.rows)
        value_row(label, value);
    hint_text(section.hint);
}

// FETCH IT: the fetch starts on its worker, or LAST PRESS says why not.
void start_fetch_it(app::App& app) {
    auto place = bridge_fetch_place(*app.os);
    if (!place) {
        app.settings_page.machine_last_press = place.error().text;
        return;
    }
    // The callback is handed to the fetch and can outlive this call, so it holds its own copy of
    // the window pointer and no reference to the App.
    auto repaint = [window = app.window] {
        if (window) window->request_repaint();
    };
    auto started =
        start_bridge_fetch(std::move(*place), updater::machine_bridge_fetch_setup(), std::move(repaint));
    // A fetch is kept only once it has started, so `bridge_fetch` is not set by a failed start.
    if (started)
        app.settings_page.bridge_fetch = std::move(*started);
    else
        app.settings_page.machine_last_press = "could not start fetching: " + started.error().text;
}

// The fetch's answer, once: it becomes LAST PRESS.
bool take_fetch_it(app::App& app) {
    if (!app.settings_page.bridge_fetch) return false;
    auto said = take_bridge_fetch(*app.settings_page.bridge_fetch);
    // No answer yet: the fetch stays in place and is asked again at the next draw.
    if (!said) return false;
    app.settings_page.machine_last_press = std::move(*said);
    // Dropping the fetch is what makes the answer come once; the next call finds none and returns
    // false.
    app.settings_page.bridge_fetch.reset();
    return true;
}

}  // namespace

// Rebuilt from the facts on each draw, so there is no second copy to keep up to date. The labels
// and hints are views of string literals and stay valid for as long as the result is used.
MachineView machine_view(const ac::MachineFacts& facts) {
    MachineView view;
    const auto& game = facts.game_folder;
    // Both rows depend on the folder: with "/games/ac" the second names acs.exe inside it, and
    // without a folder both are absent.
    view.game = {{{"INSTALLED AT", shown_path(game)},
                  {"WHAT IS STARTED",
                   game ? std::optional(utf8_lossy(platform::join(*game, "acs.exe"))) : std::nullopt}},
                 "The game itself is started directly \u2014 its own launcher is not needed."};
    view.session = {
        {{"RACE.INI", shown_path(facts.race_ini)},
         {"IT IS THERE", facts.race_ini_ok ? "yes" : "not yet \u2014 it is written when you press DRIVE"}},
        "Where each drive's settings are written for the game to read."};
    view.documents_warning = facts.documents_warning;
    view.launch_options_warning = facts.launch_options_warning;
    view.driver.hint = "Your Steam name, shown beside your car in the game.";
    // Without a Steam user one absent NAME row is left, instead of three that all say the same.
    if (const auto& user = facts.steam_user) {
        view.driver.rows = {{"NAME", user->persona_name},
                            {"STEAM ACCOUNT", user->account_name},
                            {"STEAM ID", user->steam_id}};
    } else {
        view.driver.rows = {{"NAME", std::nullopt}};
    }
    view.patch = {
        {{"INSTALLED",
          facts.patch ? std::optional(ac::shader_patch_state_text(*facts.patch)) : std::nullopt}},
        "Custom Shaders Patch is managed on the Shaders page: install, update, switch its modules."};
    // Either part is enough, so a patch that is only partly there can still be taken out.
    view.offer_take_it_out = facts.patch && (facts.patch->has_loader || facts.patch->has_folder);
    return view;
}

void draw_this_machine_view(app::App& app, const std::optional<std::string>& game_folder,
                            SettingsOutcome& outcome) {
    // A fetch that has installed the bridge changes what the machine has.
    if (take_fetch_it(app)) outcome.recheck_machine = true;
    // Comes after the fetch was asked, so an answer is also taken while the machine check is still
    // running.
    const auto* facts = std::get_if<ac::MachineFacts>(&app.machine_check.slot);
    if (!facts) {
        settings_section("LOOKING", [&] { app::patch_build_row("reading what this machine has", app); });
        return;
    }
    const MachineView view = machine_view(*facts);
    settings_section("THE GAME", [&] {
        draw_rows(view.game);
        if (view.launch_options_warning) warning_text(*view.launch_options_warning);
    });
    settings_section("WHERE THE SESSION IS WRITTEN", [&] {
        draw_rows(view.session);
        if (view.documents_warning) warning_text(*view.documents_warning);
    });
    settings_section("WHO IS DRIVING", [&] { draw_rows(view.driver); });
    // Presses are only noted while drawing and acted on after the last section, so the state the
    // sections read does not change halfway through a frame.
    BridgePress bridge_press = BridgePress::None;
    // The bridge carries the game's shared memory out of its Proton prefix: on Windows there is none.
    if (app.os && !platform::k_windows) {
        settings_section("THE BRIDGE", [&] {
            bridge_press = bridge_section(
                *app.os, app.settings_page.bridge_fetch ? &*app.settings_page.bridge_fetch : nullptr,
                [&app](std::string_view text) { app::patch_build_row(text, app); });
        });
    }
    bool take_it_out = false;
    settings_section("CUSTOM SHADERS PATCH", [&] {
        draw_rows(view.patch);
        if (view.offer_take_it_out) {
            ImGui::Dummy({0, 8});
            take_it_out = action_button("TAKE IT OUT", false).clicked;
        }
        if (app.settings_page.machine_last_press) {
            ImGui::Dummy({0, 8});
            value_row("LAST PRESS", *app.settings_page.machine_last_press);
        }
    });
    // One press is carried out per frame, with TAKE IT OUT first. Its text is set after LAST PRESS
    // was drawn, so it shows from the next draw on.
    if (take_it_out) {
        app.settings_page.machine_last_press = ac::remove_shader_patch(game_folder).text;
        outcome.recheck_machine = true;
    } else if (bridge_press == BridgePress::FetchIt && app.os) {
        // `start_fetch_it` uses the OS without a test of its own, so the condition above must
        // stay.
        start_fetch_it(app);
    } else if (bridge_press == BridgePress::Stop) {
        // Only raises a flag for the worker. The fetch stays held until `take_fetch_it` gets its
        // answer; it is also the one the section was given, since nothing in between resets it.
        app.settings_page.bridge_fetch->shared->stop = true;
    }
}

}  // namespace vd::settings
