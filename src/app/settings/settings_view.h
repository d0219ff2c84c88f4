#pragma once

// The SETTINGS page's views, the strip of their labels, and what one frame of the page asks of the main
// frame once it has been drawn.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "kept/plan.h"

namespace vd::settings {

// In the order of the strip.
enum class SettingsView : std::uint8_t { Game, Appearance, ThisMachine, Folders, Presets, Behaviour };

inline constexpr std::array<SettingsView, 6> k_settings_views = {
    SettingsView::Game,    SettingsView::Appearance, SettingsView::ThisMachine,
    SettingsView::Folders, SettingsView::Presets,    SettingsView::Behaviour};

std::string_view settings_view_label(SettingsView view);

// The view the page shows for a held value: the value itself, or GAME for one the page cannot show.
SettingsView shown_settings_view(SettingsView view);

// One frame's requests; a fresh one every frame, the views only ever set fields. At most one of the
// three preset requests is set (a later one replaces an earlier one).
struct SettingsOutcome {
    std::optional<kept::SessionPlan> use_plan;
    std::optional<std::string> save_preset_as;
    std::optional<std::string> forget_preset;
    bool look_again = false;
    bool settings_changed = false;
    bool recheck_machine = false;
    bool looks_changed = false;
    // The Size slider is held: the zoom follows it without building the fonts again until it is let go.
    bool zoom_dragging = false;

    bool operator==(const SettingsOutcome&) const = default;
};

// One label per view, left to right; a click makes that view `current` at once, so the body drawn after
// the strip in the same frame is already the new view's.
void draw_settings_views(std::span<const SettingsView> views, SettingsView& current);

}  // namespace vd::settings
