/*
 * Draws the card from one state held in the App's PatchBuilds: idle or failed gives the button
 * that asks, asking and fetching give a spinner row, and an offer gives the list with the install
 * button. The two press functions start a worker and replace that state with its handle, or with a
 * failure and its text. Nothing here waits for a worker.
 */
#include "app/shaders/patch_builds.h"

#include <fmt/format.h>
#include <imgui.h>

#include <cmath>
#include <ranges>

#include "app/app.h"
#include "app/settings/rows.h"
#include "kit/theme.h"
#include "kit/widget.h"

namespace vd::app {

namespace {

void space(float points) {
    ImGui::Dummy({0, points});
}

// `touched` is written only on the last line. Without a game folder the early return leaves it as
// the caller set it, and patch_touched stays pending for a later frame.
void draw_patch_builds(App& app, const std::optional<std::string>& game_folder, bool& touched) {
    PatchBuilds& builds = app.patch_builds;
    settings::hint_text(
        "Official builds from the patch's own site. What arrives is checked before it goes into the game.");
    space(8);
    if (!game_folder) {
        settings::warning_text(
            "The game has not been found, so there is nowhere to put one. Set the install folder on the "
            "FOLDERS view first.");
        return;
    }
    const PatchSite site = patch_site_of(app);
    if (auto* failed = std::get_if<PatchFailed>(&builds.state)) {
        settings::warning_text(failed->text);
        space(6);
    }
    // A failure shows its text above the same button as idle, so asking again is the way out of
    // it.
    if (std::holds_alternative<PatchIdle>(builds.state) ||
        std::holds_alternative<PatchFailed>(builds.state)) {
        // The press replaces the state, so `failed` points at nothing from here on and must not be
        // read below.
        if (settings::action_button("SEE WHAT IS OFFERED", true).clicked)
            press_see_what_is_offered(builds, site);
    } else if (std::holds_alternative<PatchAsking>(builds.state)) {
        patch_build_row("asking the site what it offers", app);
    } else if (auto* offered = std::get_if<PatchOffered>(&builds.state)) {
        settings::value_row("RECOMMENDED", offered->versions.recommended.value_or(
                                               "the page did not name one \u2014 the newest is chosen"));
        space(6);
        // One row: the label, the list and the button, each centred on the button's height.
        const ImVec2 row = ImGui::GetCursorScreenPos();
        const float height = 34;
        const kit::TextStyle label{kit::Family::Proportional, 12.0f};
        const ImVec2 label_size = kit::text_size("BUILD", label);
        ImGui::SetCursorScreenPos({row.x, row.y + (height - label_size.y) / 2});
        const kit::Response r = kit::reserve(0, label_size, kit::Sense::Hover);
        kit::paint_text(*ImGui::GetWindowDrawList(), r.rect.Min, "BUILD", label,
                        kit::theme_colour(kit::Slot::accent));
        const float list_x = row.x + label_size.x + 8;
        const float list_width = 220;
        ImGui::SetCursorScreenPos({list_x, row.y + (height - ImGui::GetFrameHeight()) / 2});
        ImGui::SetNextItemWidth(list_width);
        if (ImGui::BeginCombo("##build", builds.chosen ? builds.chosen->c_str() : "")) {
            // Listed back to front, so the last version of the offer stands on top.
            for (const std::string& version : std::views::reverse(offered->versions.versions)) {
                if (ImGui::Selectable(version.c_str(), builds.chosen == version)) builds.chosen = version;
            }
            ImGui::EndCombo();
        }
        ImGui::SetCursorScreenPos({list_x + list_width + 12, row.y});
        // As above, this press replaces the state that `offered` points into; nothing after it in
        // this branch may read the offer.
        if (settings::action_button("INSTALL IT", true).clicked) press_install_it(builds, site, *game_folder);
        // The three items were placed by hand, so the cursor goes back to the left edge, 34 points
        // below the row's top, for what follows.
        ImGui::SetCursorScreenPos({row.x, row.y + height});
        space(6);
        settings::hint_text("Installing over another build replaces only the patch.");
    } else if (auto* fetching = std::get_if<PatchFetching>(&builds.state)) {
        patch_build_row(fetching_text(fetching->version, fetching->received ? fetching->received->load() : 0),
                        app);
    }
    if (builds.last_press) {
        space(8);
        settings::value_row("LAST PRESS", *builds.last_press);
    }
    // Reading the flag also clears it, so one finished fetch is reported in one frame only.
    touched = std::exchange(builds.patch_touched, false);
}

}  // namespace

// Without an OS there is no environment to ask, and the override stays unset.
PatchSite patch_site_of(const App& app) {
    std::optional<std::string> override;
    if (app.os) override = app.os->env("VELODECK_PATCH_SITE");
    return {ac::patch_page_address(override), app.data_folder};
}

void patch_build_row(std::string_view text, App& app) {
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    const kit::Response r = kit::reserve(0, {14, 14}, kit::Sense::Hover);
    const ImVec2 centre = r.rect.GetCenter();
    // Six radians a second is about one turn a second. The arc covers 4.2 of the 6.28 radians, two
    // thirds of a circle, and its radius of 6 with half the stroke of 2 just fills the 14 point
    // box.
    const float turn = static_cast<float>(ImGui::GetTime()) * 6.0f;
    painter.PathArcTo(centre, 6.0f, turn, turn + 4.2f, 16);
    painter.PathStroke(kit::paint_colour(kit::theme_colour(kit::Slot::accent)), 0, 2.0f);
    ImGui::SameLine(0, 6);
    settings::hint_text(text);
    if (app.window) app.window->request_repaint();
}

std::string fetching_text(std::string_view version, std::uint64_t received) {
    std::string text = fmt::format("fetching {} \u2014 it is a hundred megabytes", version);
    // Whole megabytes, rounded down: 5.5 MB reads as 5, and anything under the first megabyte as
    // 0.
    if (received > 0) text += fmt::format(", {} MB so far", received / (1024 * 1024));
    return text;
}

void press_see_what_is_offered(PatchBuilds& builds, const PatchSite& site) {
    auto started = ac::start_csp_list(site.page);
    if (started)
        builds.state = PatchAsking{std::move(*started)};
    else
        builds.state = PatchFailed{fmt::format("could not start looking: {}", started.error().text)};
}

void press_install_it(PatchBuilds& builds, const PatchSite& site, const std::string& game_folder) {
    if (!builds.chosen) return;
    // The job gets a copy of this pointer and the state gets the original, so the worker and the
    // drawing share one counter and either may let go of it first. It is atomic because the two
    // run on different threads.
    auto received = std::make_shared<std::atomic<std::uint64_t>>(0);
    ac::PatchFetchJob job{site.page, *builds.chosen, game_folder, site.data_folder, std::chrono::seconds(600),
                          received};
    auto started = ac::start_csp_fetch(std::move(job));
    if (started)
        builds.state = PatchFetching{*builds.chosen, std::move(*started), std::move(received)};
    else
        builds.state = PatchFailed{fmt::format("could not start fetching: {}", started.error().text)};
}

// The cursor already stands one item spacing below the last item, and the filler adds another
// after itself, so one is taken off. With height 200, used 150 and spacing 8 the filler is 42, and
// 42 + 8 brings the cursor to 200. The height returned is the one before padding; otherwise two
// cards sized by each other could never shrink again.
float pad_body_to(float top, float height) {
    const float used = ImGui::GetCursorScreenPos().y - top;
    if (used < height) ImGui::Dummy({0, height - used - ImGui::GetStyle().ItemSpacing.y});
    return used;
}

bool draw_patch_builds_section(App& app, const std::optional<std::string>& game_folder, float body_height,
                               float& used) {
    bool touched = false;
    settings::settings_section("GET A BUILD", [&] {
        const float top = ImGui::GetCursorScreenPos().y;
        draw_patch_builds(app, game_folder, touched);
        used = pad_body_to(top, body_height);
    });
    return touched;
}

// A height of 0 is never more than what the body used, so this form pads nothing.
bool draw_patch_builds_section(App& app, const std::optional<std::string>& game_folder) {
    float used = 0;
    return draw_patch_builds_section(app, game_folder, 0, used);
}

}  // namespace vd::app
