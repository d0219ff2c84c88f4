#pragma once

// The launcher's own line icons: 25 small drawings made of strokes, circles and a few fills, defined on a
// 24 x 24 grid and scaled to any box, so they need no files and stay sharp at every zoom. The caller
// picks the colour; nothing here reads the theme.

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <vector>

#include "kit/colour.h"

namespace vd::kit {

enum class IconKind : std::uint8_t {
    Home = 0,
    Flag = 1,
    Grid = 2,
    Globe = 3,
    Box = 4,
    Sparkle = 5,
    Pulse = 6,
    Gear = 7,
    Play = 8,
    Star = 9,
    Magnifier = 10,
    Clock = 11,
    Sun = 12,
    Cloud = 13,
    Thermometer = 14,
    People = 15,
    Trophy = 16,
    Stopwatch = 17,
    Trend = 18,
    Road = 19,
    Folder = 20,
    Chip = 21,
    Bookmark = 22,
    Car = 23,
    Wrench = 24,
};
inline constexpr int k_icon_count = 25;

struct IconShape {
    enum class Kind : std::uint8_t { Path, Circle, Ellipse, FilledPolygon, FilledCircle };
    Kind kind = Kind::Path;
    std::vector<ImVec2> points;  // a path or polygon; the centre of a circle or ellipse
    bool closed = false;
    ImVec2 radius{};  // circle: x; ellipse: x across, y down

    bool filled() const { return kind == Kind::FilledPolygon || kind == Kind::FilledCircle; }
};

// The shapes of an icon on its 24 x 24 grid, in drawing order.
std::vector<IconShape> icon_grid_shapes(IconKind kind);

struct IconPlan {
    float stroke = 1.2f;            // points
    std::vector<IconShape> shapes;  // in points, placed in the box
};
// The icon square and centred in `box`: one grid unit is min(width, height) / 24 points.
IconPlan icon_plan(IconKind kind, const ImRect& box);

void draw_icon(ImDrawList& painter, IconKind kind, const ImRect& box, Colour colour);

}  // namespace vd::kit
