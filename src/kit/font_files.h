#pragma once

// The typefaces built into the program (files and licences in third_party/fonts).
// The bytes live for the whole run and are read-only: the GUI toolkit's atlas must never free them (see
// FontRegistry::build_once for how they are handed over without a copy).

#include <span>

namespace vd::kit {

// Inter Regular 4.001, TrueType.
std::span<const unsigned char> inter_regular_font();
// Rajdhani Bold 1.201, TrueType.
std::span<const unsigned char> rajdhani_bold_font();
// DejaVu Sans Mono 2.37, TrueType: the toolkit's monospace face.
std::span<const unsigned char> dejavu_sans_mono_font();

}  // namespace vd::kit
