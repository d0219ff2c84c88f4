#pragma once

// The launcher's window icon, drawn in code: a dark rounded square with a forward-leaning mark and a
// warm dash, always in the "Terminal" palette's colours whatever palette the settings choose.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "kit/palettes.h"

namespace vd::app {

inline constexpr int k_icon_size = 128;

struct IconColours {
    std::array<std::uint8_t, 3> background{10, 10, 15};
    std::array<std::uint8_t, 3> accent{0, 180, 255};
    std::array<std::uint8_t, 3> accent_warm{255, 165, 0};
};

// The colours of the preset named "terminal" (any letter case), or the defaults above when there is none.
IconColours icon_colours(std::span<const kit::Palette> presets);

// 128 x 128 pixels, rows top to bottom, red green blue alpha.
std::vector<std::uint8_t> draw_window_icon(const IconColours& colours);

}  // namespace vd::app
