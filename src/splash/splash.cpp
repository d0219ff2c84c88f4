/*
 * Paints the start-up splash and the overlay for dragged files, both straight into ImGui draw
 * lists. The splash is a pure function of the elapsed time: opacity, dash and next change are
 * worked out afresh from it, with no state kept between frames. draw_splash returns the wait until
 * the picture next differs, so a caller can sleep between blinks and redraw continuously during
 * the fade. The overlay is separate and depends on the file count and the screen size.
 */
#include "splash/splash.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui_internal.h>

#include "kit/marks.h"
#include "kit/theme.h"
#include "kit/widget.h"

namespace vd::splash {

namespace {

constexpr double k_fade_starts = 1.254;
constexpr double k_blinks_a_second = 2.4;

// A line of text with `spacing` points between letters, its top-left at `at`; returns where it ends.
float paint_spaced(ImDrawList& painter, ImVec2 at, std::string_view text, kit::TextStyle style, float spacing,
                   kit::Colour colour) {
    float x = at.x;
    // Text is taken one byte at a time, so it must be plain ASCII; a multi-byte UTF-8 character
    // would be split into broken pieces. spaced_width steps the same way and must stay in line
    // with this loop.
    for (char c : text) {
        const std::string_view letter(&c, 1);
        kit::paint_text(painter, {x, at.y}, letter, style, colour);
        x += kit::text_size(letter, style).x + spacing;
    }
    // The end includes the gap after the last letter, so a second run that starts here continues
    // with even spacing.
    return x;
}

float spaced_width(std::string_view text, kit::TextStyle style, float spacing) {
    float width = 0;
    for (char c : text)
        width += kit::text_size(std::string_view(&c, 1), style).x + spacing;
    // The gap after the last letter is taken off so that centring goes by the visible letters: 8
    // letters with spacing 3 count 7 gaps, 21 points. Empty text has no gap to remove and gives 0.
    return width - (text.empty() ? 0 : spacing);
}

}  // namespace

float splash_opacity(double elapsed) {
    // Clamping holds the opacity at 1 before the fade and at 0 after the end. Squaring p makes the
    // fade start slowly: at 1.577 s p is 0.5, so the opacity is still 0.75.
    const double p = std::clamp((elapsed - k_fade_starts) / (k_splash_seconds - k_fade_starts), 0.0, 1.0);
    return static_cast<float>(1 - p * p);
}

bool splash_dash_on(double elapsed) {
    // Even counts of blink periods are on and odd ones off, each lasting about 0.417 s. At 0.5 s
    // the product is 1.2, floor 1, off; at 0.9 s it is 2.16, floor 2, on.
    return static_cast<long long>(std::floor(elapsed * k_blinks_a_second)) % 2 == 0;
}

double splash_next_change(double elapsed) {
    if (elapsed >= k_fade_starts) return 0;
    // The next blink is the next whole period, cut short at the start of the fade. At 1.2 s the
    // floor is 2, so the blink is at 3 / 2.4 = 1.25 s, 0.05 s away; at 1.252 s it would be at
    // about 1.667 s, so the fade at 1.254 s comes first.
    const double next_blink = (std::floor(elapsed * k_blinks_a_second) + 1) / k_blinks_a_second;
    return std::min(next_blink, k_fade_starts) - elapsed;
}

std::optional<double> draw_splash(double elapsed, ImVec2 screen) {
    // Leaving before Begin keeps the Begin and End calls paired when there is nothing to draw.
    if (elapsed < 0 || elapsed >= k_splash_seconds) return std::nullopt;
    const float a = splash_opacity(elapsed);
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(screen);
    ImGui::Begin("splash", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoBackground |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                     ImGuiWindowFlags_NoNav);
    // Raising the window on every frame keeps the splash above other windows, since it asks not to
    // take focus when it appears.
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    // The window's own clip stops short of its edges by half its padding; the splash covers all of it.
    painter.PushClipRect({0, 0}, screen, false);
    const ImVec2 c{screen.x / 2, screen.y / 2};
    kit::fill_rect(painter, {0, 0, screen.x, screen.y}, 0,
                   kit::scaled(kit::theme_colour(kit::Slot::background), a));
    kit::paint_logo_mark(painter, {c.x - 48, c.y - 44 - 36, c.x + 48, c.y - 44 + 36}, a,
                         splash_dash_on(elapsed));
    const kit::TextStyle name{kit::Family::Display, 33.6f};
    // The whole word is measured once so that its two colours are centred as one; the second half
    // then starts where the first ended.
    const float width = spaced_width("VELODECK", name, 3);
    const float end = paint_spaced(painter, {c.x - width / 2, c.y + 16}, "VELO", name, 3,
                                   kit::scaled(kit::theme_colour(kit::Slot::accent_warm), a));
    paint_spaced(painter, {end, c.y + 16}, "DECK", name, 3,
                 kit::scaled(kit::theme_colour(kit::Slot::accent), a));
    kit::paint_text_centred(painter, {c.x, c.y + 66}, "Tovik", {kit::Family::Proportional, 12},
                            kit::scaled(kit::theme_colour(kit::Slot::text), 0.6f * a));
    painter.PopClipRect();
    ImGui::End();
    return splash_next_change(elapsed);
}

std::string drop_heading(int files) {
    return files == 1 ? "DROP IT HERE" : fmt::format("DROP ALL {} HERE", files);
}

void draw_drop_overlay(ImDrawList& painter, int files, ImVec2 screen) {
    if (files <= 0) return;
    // The page stays as a faint hint of where the files go; the words stand on a card of their own, so
    // none of the page's text reads through them.
    const kit::Colour shade = kit::scaled(kit::theme_colour(kit::Slot::background), k_drop_shade);
    kit::fill_rect(painter, {0, 0, screen.x, screen.y}, 0, shade);
    kit::stroke_inside(painter, {18, 18, screen.x - 18, screen.y - 18}, 0, 2.0f,
                       kit::theme_colour(kit::Slot::accent));
    const ImVec2 c{screen.x / 2, screen.y / 2};
    const std::string heading = drop_heading(files);
    const char* line = "a car, a circuit, a livery or a weather preset \u2014 folder or zip";
    const kit::TextStyle heading_style{kit::Family::Proportional, 26};
    const kit::TextStyle line_style{kit::Family::Proportional, 13};
    const float width =
        std::max(kit::text_size(heading, heading_style).x, kit::text_size(line, line_style).x);
    // The card takes the wider line plus 32 points on both sides, but stays 26 from the window's
    // edges, which is 8 inside the frame drawn at 18. Text 400 wide gives a half width of 232; a
    // window 400 wide caps it at 174.
    const float half = std::min(width / 2 + 32, screen.x / 2 - 26);
    const ImRect card{c.x - half, c.y - 46, c.x + half, c.y + 46};
    kit::fill_rect(painter, card, kit::corner_radius(10, 16), kit::surface_colour());
    kit::stroke_inside(painter, card, kit::corner_radius(10, 16), 1.0f,
                       kit::scaled(kit::theme_colour(kit::Slot::accent), 0.5f));
    kit::paint_text_centred(painter, {c.x, c.y - 14}, heading, heading_style,
                            kit::theme_colour(kit::Slot::accent));
    kit::paint_text_centred(painter, {c.x, c.y + 18}, line, line_style,
                            kit::scaled(kit::theme_colour(kit::Slot::text), 0.75f));
}

}  // namespace vd::splash
