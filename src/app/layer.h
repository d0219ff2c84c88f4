#pragma once

// The cards and overlays above the central panel, each a window of its own stacked in the order opened:
// every frame each is brought to the front as it opens, so the last opened is on top.

#include <imgui.h>
#include <imgui_internal.h>

namespace vd::app {

// Opens a borderless, unmoving window over `rect`. Without `takes_input` the pointer and
// the keyboard pass through it.
void begin_layer(const char* name, const ImRect& rect, bool takes_input);
void end_layer();

}  // namespace vd::app
