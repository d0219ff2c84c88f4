#pragma once

// What of the Custom Shaders Patch a game folder holds, and whether a car or circuit brings its own
// configuration for it. Read-only lookups: whatever is missing or unreadable reads as absent.

#include <optional>
#include <string>
#include <string_view>

namespace vd::ac {

struct ShaderPatchState {
    std::optional<std::string> version;  // as its data manifest states it, 1 to 63 bytes
    bool has_loader = false;             // <game>/dwrite.dll is a file
    bool has_folder = false;             // <game>/extension is a folder
    bool operator==(const ShaderPatchState&) const = default;
};

ShaderPatchState detect_shader_patch(std::string_view game_folder);

// The version a data manifest states: the first line, in any section, whose key is SHADERS_PATCH_VERSION,
// VERSION or SHADERS_PATCH settles it.
std::optional<std::string> read_patch_version(std::string_view manifest);

// `item_folder` is content/cars/<id> or content/tracks/<id> under the game folder.
bool patch_config_present(std::string_view item_folder);

}  // namespace vd::ac
