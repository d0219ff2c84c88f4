#pragma once

// One screenshot full size over the whole window, with its caption and arrows to step through the list.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "games/assetto_corsa/machine/documents.h"

namespace vd::app {

struct App;

// What the driver did to the viewer in a frame.
struct ViewerInput {
    bool previous_clicked = false;
    bool next_clicked = false;
    bool escape = false;
    bool clicked = false;  // anywhere else on the screen, the picture included
    bool right = false;
    bool left = false;
};

// The index shown after the frame (none: closed), taking the input in this order: an arrow, Escape, a
// click, Arrow Right, Arrow Left.
std::optional<std::size_t> viewer_step(std::size_t index, std::size_t count, const ViewerInput& input);

std::string viewer_caption(const ac::MediaFile& file, std::size_t index, std::size_t count,
                           std::chrono::system_clock::time_point now);

// Whether the viewer is on screen this frame: on the LIBRARY page with a shot open that its list still
// holds. Escape is then the viewer's.
bool screenshot_viewer_shown(const App& app);

// Draws the viewer on its own layer over `screen`; closes it when the list no longer holds its shot.
void draw_screenshot_viewer(App& app, float screen_width, float screen_height);

}  // namespace vd::app
