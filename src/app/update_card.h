#pragma once

// The self-update's step of the frame and its card in the window's bottom-right corner.

#include <imgui.h>
#include <imgui_internal.h>

#include "update/driver.h"

namespace vd::chrome {
class Gui;
}

namespace vd::app {

struct App;

// Where the card's two buttons stand on the card at `box`: the one that acts (Update now, Restart now,
// Try again), then Later or From the site.
struct UpdateCardButtons {
    ImRect first;
    ImRect second;
};
UpdateCardButtons update_card_buttons(const update::CardBox& box, const update::UpdateState& state);

// Runs the self-update's step, then draws its card (when there is news) placed from the screen's right
// and bottom edges and raised by `lift`.
void update_driver(App& app, chrome::Gui& gui, float right, float bottom, float lift);

}  // namespace vd::app
