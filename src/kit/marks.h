#pragma once

// The launcher's recurring painted marks: the emblem, the star of starred things, a two-colour vertical
// gradient, the animated outline of a circuit, and the window buttons of the title bar. Colours come from
// the installed theme; fades scale them.

#include <imgui.h>
#include <imgui_internal.h>

#include <span>
#include <string_view>
#include <vector>

#include "kit/colour.h"

namespace vd::kit {

// ---- geometry, separate from the painting ----

struct Polygon {
    std::vector<ImVec2> points;
    Colour colour;
};
// The emblem in the largest square centred in `rect`: slanted bar and pennant, then the dash if asked.
std::vector<Polygon> logo_mark_polygons(const ImRect& rect, float opacity, bool with_dash);

// Ten points from straight above the centre, clockwise, alternating `radius` and 0.42 * `radius`.
std::vector<ImVec2> star_points(ImVec2 centre, float radius);

struct Stroke {
    std::vector<ImVec2> points;  // an open polyline
    float width = 1.0f;
    Colour colour;
};
struct Disc {
    ImVec2 centre;
    float radius = 0.0f;
    Colour colour;
};
struct TrackLinePlan {
    std::vector<Stroke> strokes;  // in painting order
    std::vector<Disc> discs;
    int head = -1;  // index of the comet's head, -1 without a comet
};
// `outline` holds fractions 0..1 of a box whose width / height is `aspect`.
TrackLinePlan track_line_plan(const ImRect& rect, std::span<const ImVec2> outline, float aspect,
                              float progress, float head_position);

// ---- painting ----

void paint_logo_mark(ImDrawList& painter, const ImRect& rect, float opacity, bool with_dash);
void paint_star(ImDrawList& painter, ImVec2 centre, float radius, bool starred);
// The same with the unstarred outline in `outline`: over a picture's dark disc it must be light whatever the
// palette.
void paint_star(ImDrawList& painter, ImVec2 centre, float radius, bool starred, ImU32 outline);
void paint_vertical_gradient(ImDrawList& painter, const ImRect& rect, Colour top, Colour bottom);
void paint_horizontal_gradient(ImDrawList& painter, const ImRect& rect, Colour left, Colour right);
void paint_track_line(ImDrawList& painter, const ImRect& rect, std::span<const ImVec2> outline, float aspect,
                      float progress, float head_position);

// A title-bar button 34 x 46 points: the glyph in 16-point text, a fill fading in over 0.12 s on hover
// (warm for "close", the surface colour for the others), the tooltip while the pointer rests on it.
// True when clicked or activated from the keyboard.
bool window_chrome_button(std::string_view glyph, std::string_view tooltip);

// The hover amount of a control: moves linearly to 1 over `seconds` while `on`, back to 0 when not.
// The first call starts at the target; one frame moves it by at most 0.05 s worth. Asks for frames while
// it moves.
float animate_bool(ImGuiID id, bool on, float seconds);

}  // namespace vd::kit
