#pragma once

// The two typefaces built into the program (files and licences in third_party/fonts).
// The bytes live for the whole run and are read-only: when handing them to the GUI toolkit, tell it
// the atlas does not own them (ImFontConfig::FontDataOwnedByAtlas = false), or it will try to free them.

#include <span>

namespace vd::kit {

// Inter Regular 4.001, TrueType.
std::span<const unsigned char> inter_regular_font();
// Rajdhani Bold 1.201, TrueType.
std::span<const unsigned char> rajdhani_bold_font();

}  // namespace vd::kit
