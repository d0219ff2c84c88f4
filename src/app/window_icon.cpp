/*
 * Paints the window icon in code: a rounded square carrying a slanted mark and a dash, as RGBA
 * bytes row by row from the top. icon_colours picks three colours from the palettes, and
 * draw_window_icon blends them pixel by pixel according to the distance to each shape. Shapes are
 * given in fractions of the icon's side, so they scale with k_icon_size, while the edges stay
 * about one pixel soft.
 */
#include "app/window_icon.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "base/text.h"

namespace vd::app {

namespace {

using Rgb = std::array<float, 3>;

// Keeps channels whole and within 0 to 255, which the casts to bytes at the end depend on.
float round_channel(float v) {
    return std::clamp(std::round(v), 0.0f, 255.0f);
}

Rgb to_float(const std::array<std::uint8_t, 3>& c) {
    return {float(c[0]), float(c[1]), float(c[2])};
}

// a + (b - a) * t per channel, stored as 8-bit.
Rgb mix(const Rgb& a, const Rgb& b, float t) {
    // Rounds after every blend, not just at the end: from 10 to 20 at t = 0.25 gives 12.5, stored
    // as 13.
    return {round_channel(a[0] + (b[0] - a[0]) * t), round_channel(a[1] + (b[1] - a[1]) * t),
            round_channel(a[2] + (b[2] - a[2]) * t)};
}

// Signed distance to a rectangle centred at the origin with rounded corners; negative inside.
float rounded_box(float px, float py, float half_w, float half_h, float r) {
    // Measures from an inner box shrunk by r, then takes r off again. With half sizes 0.46 and r
    // 0.2, the point (0.46, 0) has qx = 0.2 and qy = -0.26, so the result is 0.2 - 0.2 = 0: right
    // on the edge.
    const float qx = std::abs(px) - (half_w - r);
    const float qy = std::abs(py) - (half_h - r);
    return std::min(std::max(qx, qy), 0.0f) + std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) - r;
}

// Projects the point onto the line and clamps to the ends. It divides by the squared length, so
// the two ends must differ.
float segment_distance(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax;
    const float dy = by - ay;
    const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - (ax + dx * t), py - (ay + dy * t));
}

// Signed distance to the mark's triangle; negative inside.
float triangle(float x, float y) {
    constexpr float ax = 0.36f, ay = 0.23f, bx = 0.36f, by = 0.58f, cx = 0.74f, cy = 0.405f;
    const float d = std::min({segment_distance(x, y, ax, ay, bx, by), segment_distance(x, y, bx, by, cx, cy),
                              segment_distance(x, y, cx, cy, ax, ay)});
    // The sign tells on which side of an edge the point lies.
    auto side = [](float px, float py, float x0, float y0, float x1, float y1) {
        return (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0);
    };
    const float s0 = side(x, y, ax, ay, bx, by);
    const float s1 = side(x, y, bx, by, cx, cy);
    const float s2 = side(x, y, cx, cy, ax, ay);
    // Accepting all signs alike, either way, makes the test independent of the order of the
    // corners; a point on an edge counts as inside.
    const bool inside = (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
    return inside ? -d : d;
}

std::array<std::uint8_t, 3> channels(kit::Rgb c) {
    return {c.r, c.g, c.b};
}

bool is_terminal(std::string_view name) {
    return equal_ignoring_ascii_case(name, "terminal");
}

}  // namespace

// The first palette with the matching name wins; without one, the defaults of IconColours are
// used.
IconColours icon_colours(std::span<const kit::Palette> presets) {
    for (const kit::Palette& palette : presets) {
        if (!is_terminal(palette.name)) continue;
        return {channels(palette.colours[kit::Slot::background]),
                channels(palette.colours[kit::Slot::accent]),
                channels(palette.colours[kit::Slot::accent_warm])};
    }
    return {};
}

std::vector<std::uint8_t> draw_window_icon(const IconColours& colours) {
    constexpr int n = k_icon_size;
    const Rgb background = to_float(colours.background);
    const Rgb accent = to_float(colours.accent);
    const Rgb warm = to_float(colours.accent_warm);
    const Rgb light = mix(accent, {255, 255, 255}, 0.45f);

    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(n) * n * 4);
    for (int row = 0; row < n; ++row) {
        const float v = (row + 0.5f) / n;
        // A tint of up to 12% at the top that falls off with the square: 3% at half height.
        const Rgb base = mix(background, accent, 0.12f * (1 - v) * (1 - v));
        // The mark is light down to a quarter of the height and plain accent from three quarters
        // on.
        const Rgb stroke = mix(light, accent, std::clamp((v - 0.25f) * 2, 0.0f, 1.0f));
        for (int column = 0; column < n; ++column) {
            const float u = (column + 0.5f) / n;
            // Multiplied by n, so this distance is in pixels, unlike the mark and dash distances
            // below.
            const float d_sq = rounded_box(u - 0.5f, v - 0.5f, 0.46f, 0.46f, 0.2f) * n;
            // A highlight strongest 1.2 pixels inside the edge and gone a pixel to either side; it
            // also fades towards the bottom.
            const float rim = std::clamp(1 - std::abs(d_sq + 1.2f), 0.0f, 1.0f) * (1 - v) * 0.4f;
            Rgb pixel = mix(base, {255, 255, 255}, rim);

            // Slants the shapes: the bar's centre, x = 0.34, falls at u = 0.44 at the top and 0.24
            // at the bottom.
            const float x = u + (v - 0.5f) * 0.2f;
            const float bar = rounded_box(x - 0.34f, v - 0.5f, 0.06f, 0.27f, 0.04f);
            // The smaller distance joins bar and triangle into one shape; taking off 0.02 swells
            // the triangle and rounds its corners.
            const float d_mark = std::min(bar, triangle(x, v) - 0.02f);
            const float mark_glow = 0.35f * std::exp(-std::pow(std::max(d_mark, 0.0f) / 0.07f, 2.0f));
            // Glow first, solid shape second: the other way round the glow would tint the mark
            // itself.
            pixel = mix(pixel, accent, mark_glow);
            // Coverage is half on the edge, full half a pixel inside and none half a pixel
            // outside.
            pixel = mix(pixel, stroke, std::clamp(0.5f - n * d_mark, 0.0f, 1.0f));

            const float d_dash = rounded_box(x - 0.6f, v - 0.735f, 0.12f, 0.04f, 0.02f);
            const float dash_glow = 0.3f * std::exp(-std::pow(std::max(d_dash, 0.0f) / 0.05f, 2.0f));
            pixel = mix(pixel, warm, dash_glow);
            pixel = mix(pixel, warm, std::clamp(0.5f - n * d_dash, 0.0f, 1.0f));

            // Colours are not multiplied by alpha, so the corners keep their colour at alpha 0.
            const float alpha = round_channel(255 * std::clamp(0.5f - d_sq, 0.0f, 1.0f));
            auto* out = &pixels[(static_cast<std::size_t>(row) * n + column) * 4];
            out[0] = static_cast<std::uint8_t>(pixel[0]);
            out[1] = static_cast<std::uint8_t>(pixel[1]);
            out[2] = static_cast<std::uint8_t>(pixel[2]);
            out[3] = static_cast<std::uint8_t>(alpha);
        }
    }
    return pixels;
}

}  // namespace vd::app
