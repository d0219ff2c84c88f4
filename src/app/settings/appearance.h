#pragma once

// APPEARANCE: how the launcher looks (palette, corners, movement, the rings behind the pages, typeface,
// size). The view edits the settings copy directly and reports a change through the outcome; the main
// frame then saves the settings and puts the new looks in force.

#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <string>
#include <string_view>

#include "app/settings/settings_view.h"
#include "kept/settings.h"

namespace vd::settings {

// ---- rules ----

// The preset a stored palette name picks: names compared ignoring ASCII case only.
bool palette_is_current(std::string_view preset_name, std::string_view stored);

// "Back to how it came": the six look fields from the defaults, every other field kept.
void reset_looks(kept::Settings& kept);

// Where the five palette cards stand in a row `available` points wide: each card's left edge and top
// from the row's, the card width (never under 150: the cards then wrap onto more lines, so every one
// stays inside the row) and the row's own width and height.
struct PaletteRow {
    std::array<float, 5> lefts{};
    std::array<float, 5> tops{};
    float card_width = 0;
    float row_width = 0;
    float row_height = 0;
};
PaletteRow palette_row(float available);

// The Size slider's value as shown: "100%" for 1.0.
std::string zoom_percent(float zoom);

// ---- drawing ----

// Where the view put its controls this frame, for scripted input (tests, benchmarks).
struct AppearanceLayout {
    float size_slider_left = 0, size_slider_right = 0, size_slider_middle = 0;
    std::array<ImRect, 5> palette_cards{};  // on the screen, in the order of kit::palette_presets()
};

void draw_appearance(kept::Settings& kept, SettingsOutcome& outcome, AppearanceLayout* layout = nullptr);

}  // namespace vd::settings
