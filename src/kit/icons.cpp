/*
 * Describes each icon as a list of shapes on a 24 x 24 grid and turns that list into ImGui draw
 * calls. draw_icon asks icon_plan for a placed copy, icon_plan takes the grid shapes and scales
 * them to the box, and draw_icon then issues one call per shape, chosen by its kind. Nothing is
 * cached, so the shapes are built afresh for each icon drawn. They are painted in list order, so a
 * later shape lies over an earlier one.
 */
#include "kit/icons.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace vd::kit {

namespace {

using Kind = IconShape::Kind;

// Paths leave the radius at zero, since neither placing nor drawing them depends on it.
IconShape path(std::initializer_list<ImVec2> points, bool closed = false) {
    return {Kind::Path, points, closed, {}};
}
IconShape line(ImVec2 a, ImVec2 b) {
    return path({a, b});
}
// The one point is the centre. The radius goes into both components, although drawing a circle
// reads x alone.
IconShape circle(ImVec2 c, float r) {
    return {Kind::Circle, {c}, false, {r, r}};
}
IconShape filled_circle(ImVec2 c, float r) {
    return {Kind::FilledCircle, {c}, false, {r, r}};
}
// Corners run clockwise on screen from the top left; closing the path supplies the left side.
IconShape square(float x0, float y0, float x1, float y1) {
    return path({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true);
}

// Eight rays about the centre, k * 45 degrees from pointing right, clockwise on screen.
void rays(std::vector<IconShape>& out, float from, float to) {
    for (int k = 0; k < 8; ++k) {
        // For k = 2 the angle is 90 degrees, so a ray from 6.2 to 9 runs from (12, 18.2) to (12,
        // 21): downwards, because screen y grows down.
        const float a = static_cast<float>(k) * std::numbers::pi_v<float> / 4.0f;
        const float c = std::cos(a);
        const float s = std::sin(a);
        out.push_back(line({12.0f + c * from, 12.0f + s * from}, {12.0f + c * to, 12.0f + s * to}));
    }
}

}  // namespace

// Coordinates are in grid units with y pointing down. The switch has no default, so a value
// outside the enum gives an empty list and draws nothing.
std::vector<IconShape> icon_grid_shapes(IconKind kind) {
    std::vector<IconShape> s;
    switch (kind) {
        case IconKind::Home:
            // The walls are an open path starting at y = 9.5, just under the roof line, which
            // passes x = 5.5 at about y = 8.9.
            s = {path({{3, 11}, {12, 3.5f}, {21, 11}}),
                 path({{5.5f, 9.5f}, {5.5f, 20.5f}, {18.5f, 20.5f}, {18.5f, 9.5f}}),
                 path({{10, 20.5f}, {10, 14.5f}, {14, 14.5f}, {14, 20.5f}})};
            break;
        case IconKind::Flag:
            s = {line({5, 21}, {5, 3.5f}), path({{5, 4}, {19, 4}, {16, 8.5f}, {19, 13}, {5, 13}})};
            break;
        case IconKind::Grid:
            s = {square(4, 4, 10.5f, 10.5f), square(13.5f, 4, 20, 10.5f), square(4, 13.5f, 10.5f, 20),
                 square(13.5f, 13.5f, 20, 20)};
            break;
        case IconKind::Globe:
            // The line and the ellipse both reach 8.5 from the centre, so they end on the circle:
            // 12 - 8.5 = 3.5 and 12 + 8.5 = 20.5.
            s = {circle({12, 12}, 8.5f),
                 line({3.5f, 12}, {20.5f, 12}),
                 {Kind::Ellipse, {{12, 12}}, false, {3.8f, 8.5f}}};
            break;
        case IconKind::Box:
            s = {path({{12, 3}, {20.5f, 7.5f}, {20.5f, 16.5f}, {12, 21}, {3.5f, 16.5f}, {3.5f, 7.5f}}, true),
                 path({{3.5f, 7.5f}, {12, 12}, {20.5f, 7.5f}}), line({12, 12}, {12, 21})};
            break;
        case IconKind::Sparkle:
            // Tips 9.5 units from the centre alternate with inner corners 2 units off it on both
            // axes.
            s = {path(
                {{12, 2.5f}, {14, 10}, {21.5f, 12}, {14, 14}, {12, 21.5f}, {10, 14}, {2.5f, 12}, {10, 10}},
                true)};
            break;
        case IconKind::Pulse:
            s = {path({{2.5f, 12.5f}, {7, 12.5f}, {9.5f, 6}, {13.5f, 19}, {16, 12.5f}, {21.5f, 12.5f}})};
            break;
        case IconKind::Gear:
            // The order is hub, eight rays, rim, and the tests index into it. The rays start at
            // 6.2, just inside the rim's 6.4, so no gap shows between them.
            s = {circle({12, 12}, 3.2f)};
            rays(s, 6.2f, 9.0f);
            s.push_back(circle({12, 12}, 6.4f));
            break;
        case IconKind::Play:
            // Filled as a convex polygon, so the points must stay convex; they run clockwise on
            // screen, the winding ImGui expects for smooth edges.
            s = {{Kind::FilledPolygon, {{7, 4.5f}, {19.5f, 12}, {7, 19.5f}}, true, {}}};
            break;
        case IconKind::Star:
            // Ten points, 36 degrees apart about (12, 12.5), alternate between radius 9.5 and 4.
            // The top tip is at 12.5 - 9.5 = 3 and the lowest inner corner at 12.5 + 4 = 16.5.
            s = {path({{12, 3},
                       {14.351f, 9.264f},
                       {21.035f, 9.564f},
                       {15.804f, 13.736f},
                       {17.584f, 20.186f},
                       {12, 16.5f},
                       {6.416f, 20.186f},
                       {8.196f, 13.736f},
                       {2.965f, 9.564f},
                       {9.649f, 9.264f}},
                      true)};
            break;
        case IconKind::Magnifier:
            // The handle starts about 7.1 units from the lens centre, beyond the radius of 6.5;
            // the width of the strokes closes the gap.
            s = {circle({10.5f, 10.5f}, 6.5f), line({15.5f, 15.5f}, {21, 21})};
            break;
        case IconKind::Clock:
            s = {circle({12, 12}, 8.5f), path({{12, 7}, {12, 12}, {15.5f, 14}})};
            break;
        case IconKind::Sun:
            s = {circle({12, 12}, 4)};
            // The rays start 2.5 units clear of the disc's edge, unlike the gear's, which touch
            // its rim.
            rays(s, 6.5f, 9.5f);
            break;
        case IconKind::Cloud:
            s = {path({{6.5f, 18.5f},
                       {17.5f, 18.5f},
                       {20.5f, 15.5f},
                       {19, 11.5f},
                       {15.5f, 10.5f},
                       {13, 6.5f},
                       {8.5f, 7},
                       {6.5f, 11},
                       {3.5f, 13.5f},
                       {4, 17}},
                      true)};
            break;
        case IconKind::Thermometer:
            // The tube is open at the bottom and stops at y = 14.5, where the bulb's outline
            // passes x = 10 and x = 14 at about y = 14.6.
            s = {path({{10, 14.5f}, {10, 4.5f}, {14, 4.5f}, {14, 14.5f}}), circle({12, 17.5f}, 3.5f),
                 filled_circle({12, 17.5f}, 1.6f)};
            break;
        case IconKind::People:
            s = {circle({9, 8}, 3.5f),
                 path({{2.5f, 20}, {3.5f, 15.5f}, {9, 13.5f}, {14.5f, 15.5f}, {15.5f, 20}}),
                 circle({17, 9}, 2.6f), path({{17.5f, 13.5f}, {20.5f, 14.5f}, {21.5f, 18.5f}})};
            break;
        case IconKind::Trophy:
            s = {path({{7, 4}, {17, 4}, {16, 11}, {12, 14}, {8, 11}}, true),
                 path({{7, 6}, {3.5f, 6}, {4.5f, 10}, {8, 11}}),
                 path({{17, 6}, {20.5f, 6}, {19.5f, 10}, {16, 11}}), line({12, 14}, {12, 18}),
                 line({8, 20.5f}, {16, 20.5f})};
            break;
        case IconKind::Stopwatch:
            s = {circle({12, 13.5f}, 7.5f), line({10, 3}, {14, 3}), line({12, 13.5f}, {12, 9})};
            break;
        case IconKind::Trend:
            s = {path({{3, 18}, {8, 12}, {14, 15}, {21, 6}}), path({{16, 6}, {21, 6}, {21, 11}})};
            break;
        case IconKind::Road:
            s = {line({8, 3}, {4, 21}), line({16, 3}, {20, 21}), line({12, 4}, {12, 7}),
                 line({12, 10.5f}, {12, 13.5f}), line({12, 17}, {12, 20})};
            break;
        case IconKind::Folder:
            s = {path({{3, 6}, {9.5f, 6}, {11.5f, 8}, {21, 8}, {21, 19}, {3, 19}}, true)};
            break;
        case IconKind::Chip:
            s = {square(6, 6, 18, 18), square(9.5f, 9.5f, 14.5f, 14.5f)};
            // Each p gives one pin per side: p = 9 puts pins at x = 9 above and below and at y = 9
            // left and right. With the two squares that makes 14 shapes.
            for (float p : {9.0f, 12.0f, 15.0f}) {
                s.push_back(line({p, 2.5f}, {p, 6}));
                s.push_back(line({p, 18}, {p, 21.5f}));
                s.push_back(line({2.5f, p}, {6, p}));
                s.push_back(line({18, p}, {21.5f, p}));
            }
            break;
        case IconKind::Bookmark:
            s = {path({{6.5f, 3.5f}, {17.5f, 3.5f}, {17.5f, 20.5f}, {12, 16}, {6.5f, 20.5f}}, true)};
            break;
        case IconKind::Car:
            // The wheels come after the body so that their discs cover its bottom line.
            s = {path({{2.5f, 15.5f},
                       {3, 11.5f},
                       {6.5f, 10.5f},
                       {9, 7},
                       {15, 7},
                       {18, 10.5f},
                       {21, 11.5f},
                       {21.5f, 15.5f}},
                      true),
                 filled_circle({7, 16}, 2.2f), filled_circle({17, 16}, 2.2f)};
            break;
        case IconKind::Wrench:
            // The handle runs on into the circle and ends about 3.5 units from its centre. The
            // path joins the circle's top (8.5 - 4.6 = 3.9) and right (15.5 + 4.6 = 20.1) through
            // the centre.
            s = {line({4, 20}, {13, 11}), circle({15.5f, 8.5f}, 4.6f),
                 path({{15.5f, 3.9f}, {15.5f, 8.5f}, {20.1f, 8.5f}})};
            break;
    }
    return s;
}

// Fits the grid to the shorter side and centres it on the longer one. A 48 x 24 box at (0, 0) has
// u = 1 and centre (24, 12), so the grid's origin lands on (12, 0).
IconPlan icon_plan(IconKind kind, const ImRect& box) {
    // An inverted box would give a negative unit and mirror the icon; clamped to 0, it puts each
    // point on the box's centre instead.
    const float u = std::max(0.0f, std::min(box.GetWidth(), box.GetHeight())) / 24.0f;
    const ImVec2 c = box.GetCenter();
    const ImVec2 origin(c.x - 12.0f * u, c.y - 12.0f * u);
    // Strokes are 1.8 grid units wide but no thinner than 1.2 points. The limit takes over below a
    // 16 point box, so small icons look relatively bolder.
    IconPlan plan{std::max(1.8f * u, 1.2f), icon_grid_shapes(kind)};
    for (IconShape& shape : plan.shapes) {
        for (ImVec2& p : shape.points)
            p = ImVec2(origin.x + p.x * u, origin.y + p.y * u);
        // Radii are lengths, so they are scaled without the origin that the points get.
        shape.radius = ImVec2(shape.radius.x * u, shape.radius.y * u);
    }
    return plan;
}

void draw_icon(ImDrawList& painter, IconKind kind, const ImRect& box, Colour colour) {
    // Returns before any shape is built, so a fully transparent icon costs no vertices.
    if (colour.a == 0) return;
    const ImU32 col = straight_rgba32(colour);
    const IconPlan plan = icon_plan(kind, box);
    for (const IconShape& s : plan.shapes) {
        switch (s.kind) {
            case Kind::Path:
                painter.AddPolyline(s.points.data(), static_cast<int>(s.points.size()), col,
                                    s.closed ? ImDrawFlags_Closed : ImDrawFlags_None, plan.stroke);
                break;
            case Kind::Circle:
                // Zero segments lets ImGui choose the number from the radius, which keeps large
                // icons round.
                painter.AddCircle(s.points[0], s.radius.x, col, 0, plan.stroke);
                break;
            case Kind::Ellipse:
                // The 0.0f is the ellipse's rotation and the 0 after it the automatic segment
                // count.
                painter.AddEllipse(s.points[0], s.radius.x, s.radius.y, col, 0.0f, 0, plan.stroke);
                break;
            case Kind::FilledPolygon:
                painter.AddConvexPolyFilled(s.points.data(), static_cast<int>(s.points.size()), col);
                break;
            case Kind::FilledCircle:
                painter.AddCircleFilled(s.points[0], s.radius.x, col);
                break;
        }
    }
}

}  // namespace vd::kit
