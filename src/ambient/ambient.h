#pragma once

// The rings and the three slow lines behind every page.

#include <optional>
#include <vector>

#include <imgui.h>

namespace vd::ambient {

// The clock the picture is drawn at when it stands still.
inline constexpr float k_still_time = 37.0f;

// How often the moving picture is drawn again: it moves a few points a second, so a modest rate keeps
// it smooth at a small part of the cost.
inline constexpr double k_ambient_frame_seconds = 0.1;
// How long after the player last touched the window the picture keeps moving.
inline constexpr double k_ambient_rest_after_seconds = 30.0;

// The picture's own time: it runs only while the picture moves, so the picture stops and starts again
// where it was instead of jumping.
class AmbientClock {
  public:
    float advance(double now, bool moving);

  private:
    float shown_ = k_still_time;
    std::optional<double> last_;
};

// The radii of the rings at time `t` over a region of `width` x `height`.
std::vector<float> ring_radii(float t, float width, float height);

// The y of line point `u` (0..1) of a line at `height` (fraction of the region) moving at `speed`.
float line_y(float top, float region_height, float height, float speed, float t, float u);

// Paints the picture over the region [left, right] x [top, bottom]. `wanted` is the driver's wish for
// motion (calm off, and touched lately); it moves only with Full motion and the window focused, and then
// asks for the next frame after k_ambient_frame_seconds.
void draw_ambient(ImDrawList& painter, float left, float top, float right, float bottom, bool wanted);

}  // namespace vd::ambient
