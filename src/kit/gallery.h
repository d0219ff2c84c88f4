#pragma once

// The kit gallery: every painted mark and icon, at two sizes, in each palette, one band per palette.
// A developer's page for looking at the kit (tests/kit_gallery); each new kit part adds itself here.

namespace vd::kit {

// Draws into the current window, filling it. Leaves the theme installed as it found it.
void draw_kit_gallery();

}  // namespace vd::kit
