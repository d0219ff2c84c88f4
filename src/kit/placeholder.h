#pragma once

// What stands in for a picture that is missing: a tint taken from the name of the car or circuit, the
// brand's or class's initials over it. Every card, hero and
// panel paints the same one, so a folder of pictureless mods still reads as a set of distinct things.

#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <string_view>

#include "kit/colour.h"

namespace vd::kit {

// Up to three letters standing for `name`: a short single word ("GT3", "BMW") whole, else the first
// letter of each of its first two words; upper-cased. Empty when no word starts with a letter or digit.
std::string placeholder_initials(std::string_view name);

// A strong colour whose hue comes from `key`: the same key gives the same colour in every run.
Colour placeholder_hue(std::string_view key);

struct PlaceholderArt {
    std::string initials;
    std::string tint_key;  // the car's or circuit's name
};

// The placeholder filling `rect`, faded by `opacity`, rounded at the `corners` by `rounding`.
void paint_placeholder(ImDrawList& painter, const ImRect& rect, const PlaceholderArt& art, float opacity,
                       float rounding = 0.0f, ImDrawFlags corners = ImDrawFlags_RoundCornersAll);
// Its two halves, for a panel whose text covers part of the tint: the tint alone, and the initials
// alone, centred in `rect`.
void paint_placeholder_tint(ImDrawList& painter, const ImRect& rect, std::string_view tint_key, float opacity,
                            float rounding = 0.0f, ImDrawFlags corners = ImDrawFlags_RoundCornersAll);
void paint_placeholder_mark(ImDrawList& painter, const ImRect& rect, const PlaceholderArt& art,
                            float opacity);

}  // namespace vd::kit
