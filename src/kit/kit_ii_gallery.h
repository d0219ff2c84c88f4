#pragma once

// The kit gallery's page of controls: cards, buttons, input controls and text blocks in each palette,
// under square corners on the left and round corners on the right.

namespace vd::kit {

// Draws into the current window, filling it. Leaves the theme installed as it found it.
void draw_kit_ii_gallery();

}  // namespace vd::kit
