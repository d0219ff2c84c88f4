#pragma once

// How every GUI context of the program is configured, so that what a windowless test sees is what a
// player gets: the launcher's window and the kit's test contexts both call this once after creating one.

#include <imgui.h>

namespace vd::kit {

// Nothing about the GUI is kept in files between runs, and the keyboard moves the focus and activates
// the focused widget (Space or Enter).
void configure_toolkit(ImGuiIO& io);

}  // namespace vd::kit
