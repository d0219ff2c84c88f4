/*
 * Paints a background of widening rings and waving lines into a rectangle. Every shape follows
 * from one time value, which the clock moves on only while motion is on, so a stopped background
 * holds its shape.
 */
#include "ambient/ambient.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "kit/context_memory.h"
#include "kit/motion.h"
#include "kit/theme.h"
#include "kit/widget.h"

namespace vd::ambient {

namespace {

struct Line {
    kit::Slot colour;
    float opacity;
    float height;
    float speed;
};
constexpr std::array<Line, 3> k_lines = {{
    {kit::Slot::accent, 0.22f, 0.70f, 1.0f},
    {kit::Slot::accent_warm, 0.18f, 0.76f, 1.37f},
    {kit::Slot::text, 0.07f, 0.82f, 0.71f},
}};
constexpr int k_line_points = 141;

}  // namespace

float AmbientClock::advance(double now, bool moving) {
    // A long pause between two frames (the window slept with other things moving) counts as a frame.
    if (moving && last_) shown_ += static_cast<float>(std::clamp(now - *last_, 0.0, 0.5));
    // Clearing the last time while still keeps the stopped spell out of the sum: the next moving
    // frame adds nothing.
    last_ = moving ? std::optional<double>(now) : std::nullopt;
    return shown_;
}

// Radii grow by 7 per second of t and lie 64 apart, so when the remainder wraps, a new ring takes
// the innermost place unnoticed. At t = 10 they are 36, 100, 164 and so on.
std::vector<float> ring_radii(float t, float width, float height) {
    const float limit = 0.62f * std::max(width, height);
    std::vector<float> radii;
    for (float r = std::fmod(7 * t, 64.0f) + 30; r < limit; r += 64)
        radii.push_back(r);
    return radii;
}

// The sine weights sum to 1, so a line strays at most 4.5% of the region's height from its base.
float line_y(float top, float region_height, float height, float speed, float t, float u) {
    const float p = 0.12f * t * speed;
    return top + height * region_height +
           0.045f * region_height *
               (0.55f * std::sin(7 * u + p) + 0.3f * std::sin(13 * u - 1.7f * p) +
                0.15f * std::sin(3 * u + 0.6f * p));
}

void draw_ambient(ImDrawList& painter, float left, float top, float right, float bottom, bool wanted) {
    static AmbientClock clock;
    const bool moving = motion::ambient_motion_on(wanted);
    const float t = clock.advance(ImGui::GetTime(), moving);
    if (moving) kit::request_repaint(k_ambient_frame_seconds);
    const float width = right - left, height = bottom - top;
    // Must match the limit in ring_radii: the fade reaches 0 where that list ends, so rings vanish
    // without a jump. Halfway out it is 0.25.
    const float limit = 0.62f * std::max(width, height);
    const ImVec2 centre{(left + right) / 2, top + 0.3f * height};
    const kit::Colour accent = kit::theme_colour(kit::Slot::accent);
    for (float r : ring_radii(t, width, height)) {
        const float fade = (1 - r / limit) * (1 - r / limit);
        painter.AddCircle(centre, r, kit::paint_colour(kit::scaled(accent, 0.035f * fade)), 0, 9.0f);
    }
    std::array<ImVec2, k_line_points> points;
    for (const Line& line : k_lines) {
        const kit::Colour colour = kit::scaled(kit::theme_colour(line.colour), line.opacity);
        if (colour.a == 0) continue;
        for (int k = 0; k < k_line_points; ++k) {
            const float u = static_cast<float>(k) / (k_line_points - 1);
            points[static_cast<std::size_t>(k)] = {left + u * width,
                                                   line_y(top, height, line.height, line.speed, t, u)};
        }
        painter.AddPolyline(points.data(), k_line_points, kit::paint_colour(colour), ImDrawFlags_None, 1.4f);
    }
}

}  // namespace vd::ambient
