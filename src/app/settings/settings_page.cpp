/*
 * Runs one frame of the settings page: it gathers the inputs, paints the picture, starts a machine
 * check when one is due, draws the views and only then acts on what they reported. State that must
 * outlast the frame, such as the frame number last shown and the held-back looks, lives in the
 * app's page state.
 */
#include "app/settings/settings_page.h"

#include "app/app.h"
#include "app/main_frame.h"
#include "app/settings/settings_body.h"
#include "app/settings/settings_frame.h"
#include "art/art_paths.h"
#include "art/thumbs.h"
#include "kept/settings.h"
#include "kit/marks.h"
#include "kit/text.h"
#include "kit/theme.h"
#include "kit/widget.h"

namespace vd::app {

namespace {

constexpr std::string_view k_subtitle = "The game's own settings, where it is, and how the launcher behaves.";

// The chosen livery's picture over the whole panel (not under the sidebar, not over the header),
// faint, fading into the background towards the bottom. Nothing until the picture is loaded.
void paint_picture_behind(const std::optional<art::Texture>& picture, const ImRect& panel) {
    if (!picture) return;
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    // The last argument keeps this from being cut to the current clip rectangle, so the picture
    // can cover the whole panel.
    painter.PushClipRect({panel.Min.x + k_sidebar_width, panel.Min.y + 66}, panel.Max, false);
    art::paint_cover(painter, *picture, panel.Min, panel.Max, IM_COL32(255, 255, 255, 34));
    // Painted after the picture, so that it lies on top and hides more of it further down.
    kit::paint_vertical_gradient(painter, panel, kit::k_transparent,
                                 kit::theme_colour(kit::Slot::background));
    painter.PopClipRect();
}

}  // namespace

void finish_settings_frame(App& app, chrome::Gui& gui, const settings::SettingsOutcome& outcome,
                           const std::optional<std::string>& game_folder, kept::SessionPlan snapshot) {
    if (outcome.recheck_machine && app.os)
        app.machine_check.start(*app.os, game_folder, app.documents_override);
    // The flag is kept in the page state because a drag may end many frames after it began.
    const LooksFollowUp looks = looks_follow_up(outcome, app.settings_page.looks_held_back);
    if (looks.save) kept::save_settings(app.data_folder, app.kept);
    if (looks.install_theme) {
        kit::install_theme({app.kept.palette, app.kept.monospace, app.kept.corners, app.kept.motion});
    }
    if (looks.rebuild_fonts) kit::set_up_fonts(clamp_zoom(app.kept.zoom));
    if (looks.set_zoom) gui.set_zoom(clamp_zoom(app.kept.zoom));
    apply_settings_change(app, outcome, std::move(snapshot));
}

void draw_settings_frame(App& app, chrome::Gui& gui, const ImRect& panel) {
    SettingsPageState& page = app.settings_page;
    page.view = settings::shown_settings_view(page.view);

    // Held until the function returns, because `inputs` carries only a plain pointer to the
    // catalogue.
    const std::shared_ptr<const ac::Catalogue> catalogue = received_catalogue(app);
    const std::optional<std::string> game_folder = catalogue ? catalogue->game_folder : std::nullopt;
    kept::SessionPlan snapshot = selection_snapshot(app);

    settings::SettingsPageInputs inputs;
    inputs.game_folder = game_folder;
    inputs.catalogue = catalogue.get();
    // A copy, so it stays valid when the snapshot is moved away at the end.
    inputs.snapshot_car = snapshot.car;
    if (!snapshot.car.empty()) {
        const auto preview = art::selected_livery_preview(snapshot.car, snapshot.skin, std::nullopt,
                                                          app.preview_memo, game_folder);
        if (preview && app.thumbnails)
            inputs.livery_picture = app.thumbnails->texture_for(*preview, art::ThumbSize::Full);
    }
    paint_picture_behind(inputs.livery_picture, panel);

    const int frame = ImGui::GetFrameCount();
    // True only if the page was also drawn in the frame just before: last shown in 41, it is true
    // in 42 but false in 50, which counts as a new visit.
    const bool was_settings = page.shown_in_frame == frame - 1;
    page.shown_in_frame = frame;
    // Set on the first frame of a visit and acted on in the second, since `stale` needs
    // `was_settings`.
    if (!was_settings) page.look_again = true;
    const bool game_running = app.process_watch.latest && app.process_watch.latest->game_running;
    // A game that started or stopped since the last check also makes its result stale.
    const bool stale = was_settings && (page.look_again || game_running != page.game_running_at_check);
    if ((stale || machine_check_due(was_settings, app.machine_check.checked_game_folder, game_folder)) &&
        app.os) {
        app.machine_check.start(*app.os, game_folder, app.documents_override);
        // Cleared only when a check really starts; without a machine the request stays open.
        page.look_again = false;
        page.game_running_at_check = game_running;
    }

    const kit::TextStyle subtitle{kit::Family::Proportional, 14.0f};
    const kit::Response r = kit::reserve(0, kit::text_size(k_subtitle, subtitle), kit::Sense::Hover);
    kit::paint_text(*ImGui::GetWindowDrawList(), r.rect.Min, k_subtitle, subtitle,
                    kit::scaled(kit::theme_colour(kit::Slot::text), 0.7f));
    ImGui::Dummy({0, 16});
    settings::draw_settings_views(settings::k_settings_views, page.view);
    ImGui::Dummy({0, 10});

    // New in each frame, so a report is acted on once.
    settings::SettingsOutcome outcome;
    ImGui::BeginChild("settings-scroll");
    settings::draw_settings_page(app, inputs, outcome);
    // Dear ImGui wants this call whatever BeginChild returned.
    ImGui::EndChild();

    // Comes after all drawing, so theme, fonts and zoom do not change halfway through the page.
    finish_settings_frame(app, gui, outcome, game_folder, std::move(snapshot));
}

}  // namespace vd::app
