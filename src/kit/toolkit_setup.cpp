/*
 * Clears both file names and adds keyboard navigation to the flags.
 */
#include "kit/toolkit_setup.h"

namespace vd::kit {

void configure_toolkit(ImGuiIO& io) {
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
}

}  // namespace vd::kit
