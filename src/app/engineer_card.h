#pragma once

// The card that offers to close an engineer left running from an earlier drive.

#include <cstdint>
#include <optional>

#include <imgui.h>
#include <imgui_internal.h>

namespace vd::app {

struct App;

// Whether the card is up: the engineer runs without the game and no drive of the launcher is under way.
bool engineer_card_shown(const App& app);

// How far the card has slid in (0..1), the first frame it was drawn for that process being `first_seen`.
float engineer_card_entrance(double now, double first_seen, float motion_scale);

// Where the card stands once it has slid in, in the bottom-right corner of a screen of `screen` points,
// and its buttons on it.
ImRect engineer_card_rect(ImVec2 screen);
struct EngineerCardButtons {
    ImRect close;
    ImRect keep;
};
EngineerCardButtons engineer_card_buttons(const ImRect& card);

// Draws the card when it is up and acts on its two buttons.
void draw_engineer_card(App& app, double now, ImVec2 screen_size);

}  // namespace vd::app
