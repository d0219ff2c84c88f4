#pragma once

// The kit's test face of colour layers (made by make_colour_layers.py beside it): U+1F3C1 is a red square
// of 0.8 em, its upper right quarter green, drawn from two layers of outlines in a palette's colours.

#include <span>

namespace vd::kit {

std::span<const unsigned char> colour_layers_font();

}  // namespace vd::kit
