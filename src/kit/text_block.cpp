// Vector arithmetic on the toolkit's points.
#define IMGUI_DEFINE_MATH_OPERATORS

#include "kit/text_block.h"

#include <algorithm>
#include <vector>

#include "base/text.h"
#include "kit/card.h"
#include "kit/icons.h"
#include "kit/theme.h"

namespace vd::kit {

namespace {

constexpr std::string_view k_ellipsis = "\u2026";

// Moves the cursor directly instead of submitting an item, so ItemSpacing isn't added and the gap
// is exactly `points`. CursorMaxPos has to follow, or the window's content height would leave out
// a gap at its end.
void add_space(float points) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    window->DC.CursorPos.y += points;
    window->DC.CursorMaxPos.y = std::max(window->DC.CursorMaxPos.y, window->DC.CursorPos.y);
}

// A wrapped label that takes its space; `centred` places it in the middle of the available width.
void label(std::string_view text, TextStyle style, Colour colour, bool centred) {
    const float available = ImGui::GetContentRegionAvail().x;
    // Measured with the same wrap width that paint_text gets below, so the reserved space matches
    // the lines drawn.
    const ImVec2 size = text_size(text, style, available);
    if (centred) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (available - size.x) / 2));
    const Response r = reserve(0, size, Sense::Hover);
    paint_text(*ImGui::GetWindowDrawList(), r.rect.Min, text, style, colour, available);
}

}  // namespace

// Binary search over character ends for the longest prefix that fits, which keeps the number of
// `measure` calls low for long texts. With ten points a character, "Nordschleife" at width 40
// tries 6 characters (70, too wide), 3 (40, fits) and 4 (50, too wide), and gives "Nor…".
std::string fit_one_line(std::string_view text, float width,
                         const std::function<float(std::string_view)>& measure) {
    if (text.empty() || measure(text) <= width) return std::string(text);
    // Where each character ends; a byte that starts no well-formed sequence counts as one character.
    std::vector<std::size_t> ends;
    for (std::size_t at = 0; at < text.size();) {
        at += std::max<std::size_t>(1, utf8_sequence_length(text, at));
        ends.push_back(at);
    }
    const auto fits = [&](std::size_t n) {
        // Prefix and ellipsis are measured as one string, the way they will be drawn, and not as a
        // sum of two widths.
        return measure(std::string(text.substr(0, n)) + std::string(k_ellipsis)) <= width;
    };
    // The longest prefix that fits with the ellipsis: widths grow with every character.
    std::size_t lo = 0;
    // `lo` characters are known to fit and more than `hi` are known not to. Zero is never
    // measured, so the ellipsis alone is the result even where it is too wide itself.
    std::size_t hi = ends.size();
    while (lo < hi) {
        // Rounds up, so `mid` is at least 1 and ends[mid - 1] is valid. Rounding down would loop
        // forever once `hi` is `lo` + 1 and `lo` fits.
        const std::size_t mid = (lo + hi + 1) / 2;
        if (fits(ends[mid - 1])) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    const std::size_t keep = lo == 0 ? 0 : ends[lo - 1];
    return std::string(text.substr(0, keep)) + std::string(k_ellipsis);
}

void paint_small_heading(ImDrawList& painter, ImVec2 at, std::string_view text) {
    paint_text(painter, at, text, {Family::Monospace, 11.0f}, theme_colour(Slot::accent));
}

void paint_wrapped_text(ImDrawList& painter, float x, float y, std::string_view text, float size,
                        Colour colour, float width) {
    if (text.empty()) return;
    const TextStyle style{Family::Proportional, size};
    const std::string line =
        fit_one_line(text, width, [&](std::string_view t) { return text_size(t, style).x; });
    const float height = text_size(line, style).y;
    paint_text(painter, {x, y - height / 2}, line, style, colour);
}

// Fits the text first, then starts the note right after the width the text really used, so a short
// text leaves no hole before its note.
void paint_text_with_note(ImDrawList& painter, float x, float y, std::string_view text, std::string_view note,
                          float size, Colour colour, float width) {
    if (note.empty()) {
        paint_wrapped_text(painter, x, y, text, size, colour, width);
        return;
    }
    const TextStyle style{Family::Proportional, size};
    const TextStyle note_style{Family::Proportional, size * 0.85f};
    const auto measure = [&](std::string_view t) { return text_size(t, style).x; };
    constexpr float k_gap = 6.0f;
    const float note_width = text_size(note, note_style).x;
    // The text keeps its whole width up to two thirds of the line; the note has what is left.
    const float text_room = std::max(width - k_gap - note_width, std::min(measure(text), width * 0.66f));
    const std::string line = fit_one_line(text, text_room, measure);
    const float line_width = text.empty() ? 0.0f : measure(line);
    paint_wrapped_text(painter, x, y, line, size, colour, width);
    // The gap separates two texts, so an empty text drops it and the note starts at `x`.
    const float note_x = x + line_width + (text.empty() ? 0.0f : k_gap);
    paint_wrapped_text(painter, note_x, y, note, note_style.size, scaled(colour, 0.5f), x + width - note_x);
}

void space_then_block() {
    add_space(30);
    // The space is added before the group opens, so the item rectangle a caller reads afterwards
    // covers just the row and not the 30 points above it.
    ImGui::BeginGroup();
    nothing_matches_row();
    ImGui::EndGroup();
}

void nothing_matches_row() {
    label("Nothing matches that.", {Family::Proportional, 14.0f}, scaled(theme_colour(Slot::text), 0.55f),
          true);
}

void dim_note(std::string_view text) {
    add_space(20);
    label(text, {Family::Proportional, 14.0f}, scaled(theme_colour(Slot::text), 0.6f), false);
}

Response empty_state_card(std::string_view message) {
    const float width = ImGui::GetContentRegionAvail().x;
    const TextStyle style{Family::Proportional, 14.0f};
    // The text starts 58 points in, past the bookmark, so taking off 80 leaves 22 points free on
    // the right.
    const float wrap = width - 80;
    const float text_height = message.empty() ? 0.0f : text_size(message, style, wrap).y;
    // A message longer than the card's lines makes the card taller, never runs over its edges.
    const Response r = reserve(0, {width, std::max(96.0f, text_height + 48)}, Sense::Hover);
    const ImRect& rect = r.rect;
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    paint_card_surface(painter, rect, 0.0f);
    const float middle = rect.GetCenter().y;
    const ImVec2 mark(rect.Min.x + 32, middle);
    draw_icon(painter, IconKind::Bookmark, {mark - ImVec2(11, 11), mark + ImVec2(11, 11)},
              scaled(theme_colour(Slot::accent), current_opacity()));
    if (!message.empty()) {
        paint_text(painter, {rect.Min.x + 58, middle - text_height / 2}, message, style,
                   scaled(theme_colour(Slot::text), 0.75f), wrap);
    }
    return r;
}

void labelled_value(ImDrawList& painter, const ImRect& rect, std::string_view label_text,
                    std::string_view value, float opacity) {
    const Colour text = theme_colour(Slot::text);
    // The fill leaves `opacity` out on purpose of the layout: the tile stays in place while its
    // label and value fade.
    fill_rect(painter, rect, corner_radius(6, 10), scaled(text, 0.04f));
    paint_text(painter, rect.Min + ImVec2(12, 10), label_text, {Family::Monospace, 10.0f},
               scaled(text, 0.45f * opacity));
    const std::string_view trimmed = trim(value);
    const bool blank = trimmed.empty();
    const Colour colour = scaled(blank ? scaled(text, 0.3f) : text, opacity);
    // The value starts 12 points from the left edge, so a width of 20 less than the tile's leaves
    // 8 points on the right.
    paint_wrapped_text(painter, rect.Min.x + 12, rect.Min.y + 34, blank ? "\u2014" : trimmed, 15.0f, colour,
                       rect.GetWidth() - 20);
}

}  // namespace vd::kit
