#pragma once

// The rings and the three slow lines behind every page.

#include <vector>

#include <imgui.h>

namespace vd::ambient {

// The clock the picture is drawn at when it stands still.
inline constexpr float k_still_time = 37.0f;

// The radii of the rings at time `t` over a region of `width` x `height`.
std::vector<float> ring_radii(float t, float width, float height);

// The y of line point `u` (0..1) of a line at `height` (fraction of the region) moving at `speed`.
float line_y(float top, float region_height, float height, float speed, float t, float u);

// Paints the picture over the region [left, right] x [top, bottom]. `wanted` is the driver's wish for
// motion (calm off); it moves only with Full motion and the window focused, and then asks for the next
// frame in 33 ms.
void draw_ambient(ImDrawList& painter, float left, float top, float right, float bottom, bool wanted);

}  // namespace vd::ambient
