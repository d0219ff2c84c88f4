#pragma once

// The self-update's step of the frame and its card in the window's bottom-right corner.

namespace vd::chrome {
class Gui;
}

namespace vd::app {

struct App;

// Runs the self-update's step, then draws its card (when there is news) placed from the screen's right
// and bottom edges and raised by `lift`.
void update_driver(App& app, chrome::Gui& gui, float right, float bottom, float lift);

}  // namespace vd::app
