/*
 * Turns a rectangle, a few amounts and the installed theme's colours into shapes and lines on an
 * ImGui draw list. The emblem, the star and the track line are first worked out as plain points
 * and colours, and the paint functions then hand these to the draw list. Colours stay
 * premultiplied while fades scale them and are converted to straight ones on the way to the
 * painter. Coordinates have y growing downwards.
 */
#include "kit/marks.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "kit/context_memory.h"
#include "kit/fonts.h"
#include "kit/theme.h"
#include "kit/widget.h"

namespace vd::kit {

namespace {

ImU32 straight(Colour c) {
    return straight_rgba32(c);
}

// Emblem points in fractions of the square's side.
constexpr ImVec2 k_bar[] = {{0.22333f, 0.05f}, {0.42333f, 0.05f}, {0.24333f, 0.95f}, {0.04333f, 0.95f}};
// Corners run clockwise on screen and each shape is convex, as AddConvexPolyFilled needs for its
// smoothed edge.
constexpr ImVec2 k_pennant[] = {{0.35667f, 0.05f}, {0.93167f, 0.34167f}, {0.24f, 0.63333f}};
constexpr ImVec2 k_dash[] = {{0.40167f, 0.825f}, {0.80167f, 0.825f}, {0.775f, 0.95833f}, {0.375f, 0.95833f}};

template <std::size_t N>
Polygon placed(const ImVec2 (&shape)[N], ImVec2 origin, float side, Colour colour) {
    Polygon p{{}, colour};
    for (ImVec2 v : shape)
        p.points.emplace_back(origin.x + v.x * side, origin.y + v.y * side);
    return p;
}

}  // namespace

std::vector<Polygon> logo_mark_polygons(const ImRect& rect, float opacity, bool with_dash) {
    const float side = std::min(rect.GetWidth(), rect.GetHeight());
    const ImVec2 c = rect.GetCenter();
    const ImVec2 origin(c.x - side / 2, c.y - side / 2);
    // Scaling a premultiplied colour fades its channels and alpha together, so opacity 0 gives
    // full transparency.
    const Colour accent = scaled(theme_colour(Slot::accent), opacity);
    std::vector<Polygon> out = {placed(k_bar, origin, side, accent), placed(k_pennant, origin, side, accent)};
    if (with_dash)
        out.push_back(placed(k_dash, origin, side, scaled(theme_colour(Slot::accent_warm), opacity)));
    return out;
}

std::vector<ImVec2> star_points(ImVec2 centre, float radius) {
    std::vector<ImVec2> points;
    for (int k = 0; k < 10; ++k) {
        // Starting at -90 degrees puts point 0 straight up. Even points are outer and odd ones
        // inner: k = 5 lands at 90 degrees, straight below, at 0.42 of the radius.
        const float angle = (-90.0f + 36.0f * static_cast<float>(k)) * std::numbers::pi_v<float> / 180.0f;
        const float r = k % 2 == 0 ? radius : 0.42f * radius;
        points.emplace_back(centre.x + r * std::cos(angle), centre.y + r * std::sin(angle));
    }
    return points;
}

TrackLinePlan track_line_plan(const ImRect& rect, std::span<const ImVec2> outline, float aspect,
                              float progress, float head_position) {
    // An outline with no sensible shape is drawn square rather than not at all.
    if (!(aspect > 0.0f) || !std::isfinite(aspect)) aspect = 1.0f;
    // The tighter side decides. A 400 x 100 box with aspect 2 gives height min(200, 100) = 100 and
    // width 200, so the outline starts 100 in from the left.
    const float height = std::min(rect.GetWidth() / aspect, rect.GetHeight());
    const float width = height * aspect;
    const ImVec2 c = rect.GetCenter();
    const ImVec2 origin(c.x - width / 2, c.y - height / 2);
    const auto place = [&](ImVec2 uv) { return ImVec2(origin.x + uv.x * width, origin.y + uv.y * height); };

    TrackLinePlan plan;
    const std::size_t count = outline.size();
    const long n = std::lround(std::clamp(progress, 0.0f, 1.0f) * static_cast<float>(count));
    // At least two points are kept so that a line exists even at progress 0, but never more than
    // the outline has. With 100 points, progress 0.5 draws 50.
    const std::size_t drawn = std::min<std::size_t>(std::max<long>(n, 2), count);
    std::vector<ImVec2> line;
    for (std::size_t i = 0; i < drawn; ++i)
        line.push_back(place(outline[i]));

    const Colour accent = theme_colour(Slot::accent);
    const Colour warm = theme_colour(Slot::accent_warm);
    const Colour bg = theme_colour(Slot::background);
    // Picks the core colour by the background's channel sum: a dark one such as 10 + 10 + 15 = 35
    // gets white, a light one such as 244 + 244 + 240 = 728 gets the text colour.
    const Colour core = bg.r + bg.g + bg.b < 385 ? k_white : theme_colour(Slot::text);
    // Widest and faintest first, so the narrow core ends up on top of its glow. The last stroke
    // can take the points by move because the first two hold copies.
    plan.strokes.push_back({line, 9.0f, scaled(accent, 0.08f * progress)});
    plan.strokes.push_back({line, 5.0f, scaled(accent, 0.16f * progress)});
    plan.strokes.push_back({std::move(line), 2.4f, scaled(core, 0.92f * progress)});
    // The comet waits for the finished outline and needs two points for a segment; until then head
    // stays -1.
    if (count < 2 || progress < 1.0f) return plan;

    const auto c_count = static_cast<long>(count);
    // The clamp catches a head position of 1: ten points give floor(10) = 10, which becomes the
    // last index, 9.
    const long head =
        std::clamp(static_cast<long>(std::floor(static_cast<float>(count) * head_position)), 0L, c_count - 1);
    const long tail = std::min(c_count - 1, 28L);
    const auto at = [&](long i) {
        // C++ keeps the sign in a remainder, so the count is added before the second one: index -1
        // of 10 becomes 9, and the tail runs back across the start.
        return place(outline[static_cast<std::size_t>(((i % c_count) + c_count) % c_count)]);
    };
    for (long i = 0; i < tail; ++i) {
        // Falls from 1 at the head to 1 / tail at the far end. With 28 segments the width goes
        // from 4.5 down to 1.125.
        const float f = 1.0f - static_cast<float>(i) / static_cast<float>(tail);
        plan.strokes.push_back({{at(head - i - 1), at(head - i)}, f * 3.5f + 1.0f, scaled(warm, f)});
    }
    plan.discs.push_back({at(head), 9.0f, scaled(warm, 0.25f)});
    plan.discs.push_back({at(head), 4.5f, warm});
    plan.head = static_cast<int>(head);
    return plan;
}

void paint_logo_mark(ImDrawList& painter, const ImRect& rect, float opacity, bool with_dash) {
    for (const Polygon& p : logo_mark_polygons(rect, opacity, with_dash)) {
        painter.AddConvexPolyFilled(p.points.data(), static_cast<int>(p.points.size()), straight(p.colour));
    }
}

void paint_star(ImDrawList& painter, ImVec2 centre, float radius, bool starred) {
    paint_star(painter, centre, radius, starred, straight(scaled(theme_colour(Slot::text), 0.55f)));
}

void paint_star(ImDrawList& painter, ImVec2 centre, float radius, bool starred, ImU32 outline) {
    const std::vector<ImVec2> points = star_points(centre, radius);
    if (!starred) {
        // The closed flag joins the tenth point back to the first.
        painter.AddPolyline(points.data(), 10, outline, ImDrawFlags_Closed, 1.2f);
        return;
    }
    // The star is not convex: fill it as five convex kites about the centre, without edge smoothing so
    // their shared edges leave no seams, then smooth the outer edge with a hairline of the same colour.
    const ImU32 col = straight(theme_colour(Slot::accent_warm));
    // The flags belong to the whole draw list, so they are put back after the fill; otherwise
    // later shapes would lose their smoothing.
    const ImDrawListFlags flags = painter.Flags;
    painter.Flags &= ~ImDrawListFlags_AntiAliasedFill;
    for (int k = 0; k < 10; k += 2) {
        // Each kite is the centre, the inner point before an outer tip, the tip and the inner
        // point after it. For k = 0 the one before wraps to index 9.
        const ImVec2 kite[] = {centre, points[(k + 9) % 10], points[k], points[k + 1]};
        painter.AddConvexPolyFilled(kite, 4, col);
    }
    painter.Flags = flags;
    painter.AddPolyline(points.data(), 10, col, ImDrawFlags_Closed, 1.0f);
}

void paint_vertical_gradient(ImDrawList& painter, const ImRect& rect, Colour top, Colour bottom) {
    // The painter blends straight colours. A fully transparent end takes the other end's hue, so a fade to
    // nothing passes through the premultiplied mid-tones instead of darkening towards black.
    ImU32 t = straight(top);
    ImU32 b = straight(bottom);
    // Clearing just the alpha byte keeps the other end's hue. If both ends are transparent, both
    // still have alpha 0 afterwards.
    if (top.a == 0) t = b & ~IM_COL32_A_MASK;
    if (bottom.a == 0) b = t & ~IM_COL32_A_MASK;
    // Corner colours go clockwise from the upper left, so the top pair shares one colour and the
    // bottom pair the other.
    painter.AddRectFilledMultiColor(rect.Min, rect.Max, t, t, b, b);
}

void paint_horizontal_gradient(ImDrawList& painter, const ImRect& rect, Colour left, Colour right) {
    ImU32 l = straight(left);
    ImU32 r = straight(right);
    if (left.a == 0) l = r & ~IM_COL32_A_MASK;
    if (right.a == 0) r = l & ~IM_COL32_A_MASK;
    painter.AddRectFilledMultiColor(rect.Min, rect.Max, l, r, r, l);
}

void paint_track_line(ImDrawList& painter, const ImRect& rect, std::span<const ImVec2> outline, float aspect,
                      float progress, float head_position) {
    const TrackLinePlan plan = track_line_plan(rect, outline, aspect, progress, head_position);
    for (const Stroke& s : plan.strokes) {
        painter.AddPolyline(s.points.data(), static_cast<int>(s.points.size()), straight(s.colour),
                            ImDrawFlags_None, s.width);
    }
    // Discs come after the strokes so that the comet's head covers the start of its tail.
    for (const Disc& d : plan.discs)
        painter.AddCircleFilled(d.centre, d.radius, straight(d.colour));
}

float animate_bool(ImGuiID id, bool on, float seconds) {
    // A frame after a long idle spell moves by one short frame, not by the whole pause.
    return step_amount(id, on, seconds, 0.05);
}

bool window_chrome_button(std::string_view glyph, std::string_view tooltip) {
    // A string_view need not end in a null, which PushID and the tooltip format both rely on, so
    // the text is copied.
    const std::string label(tooltip);
    // The tooltip keeps the "chrome" and "hover" ids of neighbouring buttons apart; two buttons
    // with the same tooltip in one ID scope would share them.
    ImGui::PushID(label.c_str());
    const ImVec2 size(34.0f, 46.0f);
    const Response r = reserve(ImGui::GetID("chrome"), size, Sense::Click);
    const bool clicked = r.clicked;
    const bool hovered = r.hovered;
    const ImRect area = r.rect;
    const float fade = animate_bool(ImGui::GetID("hover"), hovered, 0.12f);
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    if (fade > 0.0f) {
        // The warm fill depends on the exact text "close", so rewording that tooltip also changes
        // the colour.
        const Colour fill = tooltip == "close" ? theme_colour(Slot::accent_warm) : surface_colour();
        painter.AddRectFilled(area.Min, area.Max, straight(scaled(fill, 0.9f * fade)));
    }
    const FontAt f = font(Family::Proportional, 16.0f);
    const char* begin = glyph.data();
    const char* end = glyph.data() + glyph.size();
    const ImVec2 text = f.font->CalcTextSizeA(f.size, FLT_MAX, 0.0f, begin, end);
    const ImVec2 at(area.GetCenter().x - text.x / 2, area.GetCenter().y - text.y / 2);
    painter.AddText(f.font, f.size, at, straight(theme_colour(Slot::text)), begin, end);
    // This asks about the last item submitted, so no other item may come between reserve and here.
    // The "%s" keeps percent signs in a tooltip from being read as formatting.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_ForTooltip)) ImGui::SetTooltip("%s", label.c_str());
    ImGui::PopID();
    return clicked;
}

}  // namespace vd::kit
