#pragma once

#include <string_view>

namespace vd::kit {

// True when `bytes` start a TrueType or OpenType font (or collection) whose first face the toolkit's
// rasteriser can open. A font file that fails this is skipped rather than handed to the atlas, which
// would stop the program on it.
bool usable_font(std::string_view bytes);

}  // namespace vd::kit
