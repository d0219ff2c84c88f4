/*
 * Paints one horizontal band per palette preset into the current window, with the icons at two
 * sizes, a row of small marks and a group of large ones. The colours are read through
 * theme_colour, so the installed theme is shared state: each palette has to be installed before
 * its band is painted, and the caller's looks go back in after the loop. Most drawing goes
 * straight to the window's draw list at absolute screen positions, while the window buttons are
 * placed through ImGui's cursor and ID stack.
 */
#include "kit/gallery.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "kit/context_memory.h"
#include "kit/fonts.h"
#include "kit/icons.h"
#include "kit/marks.h"
#include "kit/motion.h"
#include "kit/theme.h"

namespace vd::kit {

namespace {

// A made-up circuit: a closed, lopsided loop in a 1.6 : 1 box, its first point repeated at the end.
const std::vector<ImVec2>& sample_outline() {
    // Built on the first call and kept for the run, so both track lines of each band share one
    // vector.
    static const std::vector<ImVec2> points = [] {
        std::vector<ImVec2> p;
        constexpr int n = 90;
        for (int i = 0; i <= n; ++i) {
            // i % n takes the last step, i = 90, back to angle 0, so the end point equals the
            // first exactly instead of missing it by a rounding error.
            const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i % n) / n;
            // The radius stays between 0.32 and 0.52. At a = 0 it is 0.42 + 0 + 0.04 = 0.46, which
            // makes the first point (0.96, 0.5).
            const float r = 0.42f + 0.06f * std::sin(3 * a) + 0.04f * std::cos(5 * a);
            p.emplace_back(0.5f + r * std::cos(a), 0.5f + r * 0.9f * std::sin(a));
        }
        return p;
    }();
    return points;
}

void text_at(ImDrawList& painter, Family family, float size, ImVec2 at, Colour colour,
             const std::string& text) {
    const FontAt f = font(family, size);
    painter.AddText(f.font, f.size, at, straight_rgba32(colour), text.c_str());
}

// `palette` supplies just the name and description; the colours come from whichever theme is
// installed, so the two must match when this is called.
void band(ImDrawList& painter, const Palette& palette, int index, const ImRect& area) {
    painter.AddRectFilled(area.Min, area.Max, straight_rgba32(theme_colour(Slot::background)));
    const float x0 = area.Min.x + 16;
    const float y0 = area.Min.y + 10;
    text_at(painter, Family::Display, 22, {x0, y0}, theme_colour(Slot::accent), palette.name.data());
    text_at(painter, Family::Proportional, 13, {x0 + 130, y0 + 6}, scaled(theme_colour(Slot::text), 0.7f),
            std::string(palette.description));

    // Icons at one and two times their grid, in the text and accent colours.
    for (int k = 0; k < k_icon_count; ++k) {
        // Small icons are 24 points wide on a 32 point step, large ones 48 on a 52 point step,
        // which leaves gaps of 8 and 4.
        const float x = x0 + 32.0f * static_cast<float>(k);
        draw_icon(painter, static_cast<IconKind>(k), {{x, y0 + 40}, {x + 24, y0 + 64}},
                  theme_colour(Slot::text));
        const float x2 = x0 + 52.0f * static_cast<float>(k);
        draw_icon(painter, static_cast<IconKind>(k), {{x2, y0 + 76}, {x2 + 48, y0 + 124}},
                  theme_colour(Slot::accent));
    }
    // The kind numbers under the large row, to find an icon by its number.
    for (int k = 0; k < k_icon_count; ++k) {
        text_at(painter, Family::Monospace, 11, {x0 + 52.0f * static_cast<float>(k) + 16, y0 + 128},
                theme_colour(Slot::line), std::to_string(k));
    }

    // Small marks beside the small icons.
    float x = x0 + 32.0f * k_icon_count + 16;
    // x starts 816 points right of x0 (25 steps of 32, plus 16). After each mark it moves on by
    // that mark's width plus a gap, here 32 + 12 = 44, so a mark added to the row needs its own
    // step.
    paint_logo_mark(painter, {{x, y0 + 36}, {x + 32, y0 + 68}}, 1.0f, true);
    x += 44;
    paint_star(painter, {x + 10, y0 + 52}, 10, true);
    paint_star(painter, {x + 36, y0 + 52}, 10, false);
    x += 60;
    paint_vertical_gradient(painter, {{x, y0 + 38}, {x + 40, y0 + 66}}, theme_colour(Slot::accent),
                            scaled(theme_colour(Slot::accent), 0.0f));
    x += 52;
    const bool ambient = motion::ambient_motion_on(true);
    // Runs from 0 up to 1 every 14 seconds and starts again: at 21 seconds it is 0.5. Without
    // ambient motion it rests at 0.
    const float head = ambient ? static_cast<float>(std::fmod(ImGui::GetTime() / 14.0, 1.0)) : 0.0f;
    paint_track_line(painter, {{x, y0 + 34}, {x + 64, y0 + 70}}, sample_outline(), 1.6f, 0.5f, head);
    x += 76;
    // The three buttons get the same arguments in each band, so the band index on the ID stack
    // tells them apart.
    ImGui::PushID(index);
    for (const auto& [glyph, tip] : {std::pair{"\u2013", "minimise"}, std::pair{"\u25A1", "fill the screen"},
                                     std::pair{"\u00D7", "close"}}) {
        ImGui::SetCursorScreenPos({x, y0 + 26});
        window_chrome_button(glyph, tip);
        x += 36;
    }
    ImGui::PopID();

    // Large marks on the right.
    const float rx = area.Max.x - 290;
    // These marks hang from the right edge: the widest end at rx + 280, 10 points inside the band.
    paint_logo_mark(painter, {{rx, y0 + 36}, {rx + 110, y0 + 146}}, 1.0f, true);
    paint_logo_mark(painter, {{rx + 116, y0 + 36}, {rx + 146, y0 + 66}}, 0.4f, false);
    paint_star(painter, {rx + 131, y0 + 96}, 18, true);
    paint_star(painter, {rx + 131, y0 + 140}, 18, false);
    paint_track_line(painter, {{rx + 160, y0 + 30}, {rx + 280, y0 + 150}}, sample_outline(), 1.6f, 1.0f,
                     head);
    paint_vertical_gradient(painter, {{rx + 160, y0 + 156}, {rx + 280, y0 + 176}},
                            theme_colour(Slot::accent_warm), theme_colour(Slot::background));
    // Keeps frames coming while the head moves; with ambient motion off the band asks for none.
    if (ambient) request_repaint(0.033);
}

}  // namespace

void draw_kit_gallery() {
    // A copy, so the themes installed in the loop cannot change what is restored at the end.
    const Looks saved = current_looks();
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    const ImVec2 origin = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    const std::vector<Palette> palettes = palette_presets();
    // Bands share the window's height equally, but their contents keep fixed sizes: the lowest
    // mark ends 186 points below the top of its band.
    const float height = size.y / static_cast<float>(palettes.size());
    // The bands reach the window's edges, padding included.
    painter.PushClipRect(origin, {origin.x + size.x, origin.y + size.y}, false);
    for (std::size_t i = 0; i < palettes.size(); ++i) {
        // Starting from the saved looks changes the palette alone; corners, motion and font choice
        // stay as they were.
        Looks looks = saved;
        looks.palette = palettes[i].name;
        install_theme(looks);
        const float top = origin.y + height * static_cast<float>(i);
        band(painter, palettes[i], static_cast<int>(i), {{origin.x, top}, {origin.x + size.x, top + height}});
    }
    painter.PopClipRect();
    install_theme(saved);
}

}  // namespace vd::kit
