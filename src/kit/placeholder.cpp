// Vector arithmetic on the toolkit's points.
#define IMGUI_DEFINE_MATH_OPERATORS

#include "kit/placeholder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>

#include "base/text.h"
#include "kit/marks.h"
#include "kit/theme.h"
#include "kit/widget.h"

namespace vd::kit {

namespace {

// Every separator is ASCII, and the bytes of a multi-byte UTF-8 character are all 0x80 or above,
// so splitting a name at these bytes can't cut through a character.
bool is_separator(char c) {
    return c == ' ' || c == '-' || c == '_' || c == '/' || c == '.' || c == '(' || c == ')';
}

// The first whole character of `word` when it is a letter or digit (any character past ASCII counts).
std::string_view leading_character(std::string_view word) {
    const std::size_t n = utf8_sequence_length(word, 0);
    // A sequence that runs past the end of the word is refused too, so the substr below returns a
    // complete character or nothing.
    if (n == 0 || n > word.size()) return {};
    const auto c = static_cast<unsigned char>(word[0]);
    // The cast to unsigned char keeps the argument inside the range isalnum accepts; a plain char
    // may be negative.
    if (c < 0x80 && !std::isalnum(c)) return {};
    return word.substr(0, n);
}

std::size_t character_count(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t n = utf8_sequence_length(text, at);
        // Moves at least one byte on every pass, so the loop ends even where no sequence length
        // can be told.
        at += n == 0 ? 1 : n;
        ++count;
    }
    return count;
}

}  // namespace

// Collects up to two words that start with a letter or digit, then either returns a lone short
// word whole or joins the leading characters. "ks_nordschleife" splits at "_" into two words and
// gives "KN"; "#1 car" skips "#1" and, with "car" the only word left, gives "CAR".
std::string placeholder_initials(std::string_view name) {
    if (!is_valid_utf8(name)) return {};
    std::array<std::string_view, 2> words;
    std::size_t found = 0;
    for (std::size_t at = 0; at < name.size() && found < words.size();) {
        while (at < name.size() && is_separator(name[at]))
            ++at;
        std::size_t end = at;
        while (end < name.size() && !is_separator(name[end]))
            ++end;
        const std::string_view word = name.substr(at, end - at);
        if (!word.empty() && !leading_character(word).empty()) words[found++] = word;
        // Trailing separators leave an empty word with `end` at the end of the name, so this also
        // finishes the loop.
        at = end;
    }
    if (found == 0) return {};
    if (found == 1 && character_count(words[0]) <= 4) return to_upper(words[0]);
    std::string initials;
    for (std::size_t i = 0; i < found; ++i)
        initials += leading_character(words[i]);
    return to_upper(initials);
}

// Hashes the bytes with 32-bit FNV-1a, whose unsigned product wraps by design, and turns the
// remainder by 360 into a hue at fixed saturation and value. std::hash would not do here, as its
// results may differ between runs.
Colour placeholder_hue(std::string_view key) {
    std::uint32_t hash = 2166136261u;
    for (const char c : key)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    // `h` lies in [0, 6), one unit for each sixth of the colour wheel. A remainder of 90 gives h =
    // 1.5, so case 1 with x at half the chroma, and the result is (157, 217, 98).
    const float h = static_cast<float>(hash % 360) / 60.0f;
    const float s = 0.55f, v = 0.85f;
    const float chroma = v * s;
    const float x = chroma * (1 - std::fabs(std::fmod(h, 2.0f) - 1));
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(h)) {
        case 0:
            r = chroma, g = x;
            break;
        case 1:
            r = x, g = chroma;
            break;
        case 2:
            g = chroma, b = x;
            break;
        case 3:
            g = x, b = chroma;
            break;
        case 4:
            r = x, b = chroma;
            break;
        default:
            r = chroma, b = x;
            break;
    }
    const float m = v - chroma;
    const auto byte = [m](float c) { return static_cast<std::uint8_t>(std::lround((c + m) * 255)); };
    return {byte(r), byte(g), byte(b), 255};
}

void paint_placeholder_tint(ImDrawList& painter, const ImRect& rect, std::string_view tint_key, float opacity,
                            float rounding, ImDrawFlags corners) {
    if (rect.GetWidth() < 2 || rect.GetHeight() < 2) return;
    const Colour hue = placeholder_hue(tint_key);
    const Colour background = theme_colour(Slot::background);
    const Colour top = blend(background, hue, 0.26f);
    const Colour bottom = blend(background, hue, 0.12f);
    // The weaker tint covers the whole rectangle first; the stronger one is then laid over it,
    // solid down to 60% of the height and fading to nothing at the bottom edge.
    painter.AddRectFilled(rect.Min, rect.Max, paint_colour(scaled(bottom, opacity)), rounding, corners);
    painter.PushClipRect(rect.Min, rect.Max, true);
    const float split = rect.Min.y + rect.GetHeight() * 0.6f;
    // With all corners rounded, the mask leaves just the top two, so the band meets the gradient
    // below it along a straight edge.
    painter.AddRectFilled(rect.Min, {rect.Max.x, split}, paint_colour(scaled(top, 0.5f * opacity)), rounding,
                          corners & ImDrawFlags_RoundCornersTop);
    // Starts one point above the split, so the gradient overlaps the band and no seam shows
    // between them.
    paint_vertical_gradient(painter, {{rect.Min.x, split - 1}, rect.Max}, scaled(top, 0.5f * opacity),
                            k_transparent);
    painter.PopClipRect();
}

void paint_placeholder_mark(ImDrawList& painter, const ImRect& rect, const PlaceholderArt& art,
                            float opacity) {
    if (rect.GetWidth() < 2 || rect.GetHeight() < 2) return;
    if (!art.initials.empty()) {
        const float size =
            std::clamp(std::min(rect.GetHeight() * 0.42f, rect.GetWidth() * 0.3f), 10.0f, 160.0f);
        const Colour ink = blend(theme_colour(Slot::text), placeholder_hue(art.tint_key), 0.45f);
        painter.PushClipRect(rect.Min, rect.Max, true);
        paint_text_centred(painter, rect.GetCenter(), art.initials, {Family::Display, size},
                           scaled(ink, 0.5f * opacity));
        painter.PopClipRect();
    }
}

void paint_placeholder(ImDrawList& painter, const ImRect& rect, const PlaceholderArt& art, float opacity,
                       float rounding, ImDrawFlags corners) {
    paint_placeholder_tint(painter, rect, art.tint_key, opacity, rounding, corners);
    paint_placeholder_mark(painter, rect, art, opacity);
}

}  // namespace vd::kit
