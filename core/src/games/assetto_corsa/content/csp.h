#pragma once

// What of the Custom Shaders Patch a game folder holds, and whether a car or circuit brings its own
// configuration for it. Read-only lookups: whatever is missing or unreadable reads as absent.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/folder.h"
#include "platform/platform.h"
#include "platform/walk.h"

namespace vd::ac {

struct ShaderPatchState {
    std::optional<std::string> version;  // as its data manifest states it, 1 to 63 bytes
    bool has_loader = false;             // <game>/dwrite.dll is a file
    bool has_folder = false;             // <game>/extension is a folder
    bool operator==(const ShaderPatchState&) const = default;
};

ShaderPatchState detect_shader_patch(std::string_view game_folder);

// The state as one line: the version when the patch is whole, else what is missing.
std::string shader_patch_state_text(const ShaderPatchState& state);

// A module's switch. Shown as "OFF", "ON" and "THE PATCH DECIDES".
enum class PatchToggle : std::uint8_t { Off = 0, On = 1, NotStated = 2 };

// One of the patch's modules as the SHADERS page lists it.
struct PatchModule {
    std::string_view file;  // its INI file under extension/config
    std::string_view label;
    std::string_view description;
};

inline constexpr std::array<PatchModule, 9> k_patch_modules{{
    {"weather_fx.ini", "WeatherFX", "Dynamic weather, the sky and the time of day moving on their own."},
    {"rain_fx.ini", "RainFX", "Rain: wet tarmac, puddles, drops on the windscreen."},
    {"lighting_fx.ini", "Lighting FX", "Headlights, track lights and lit cockpits at night."},
    {"particles_fx.ini", "Particles FX", "Sparks, smoke and dust thrown up off the track."},
    {"smart_mirror.ini", "Smart mirror", "A real-time rear-view mirror instead of the game's flat one."},
    {"tyres_fx.ini", "Tyres FX", "Tyres that show wear, dirt and grass."},
    {"graphics_adjustments.ini", "Graphics adjustments",
     "Colour, sharpness and the look of the whole picture."},
    {"chaser_camera.ini", "Chase camera", "A chase camera that moves like one, not on a rail."},
    {"vr_tweaks.ini", "VR tweaks", "Fixes and extras for driving in a headset."},
}};

// The user's own copy of a module's settings: <Documents game folder>/cfg/extension/<module file>. Only
// builds the path.
std::string patch_override_file(std::string_view documents_game_folder, std::string_view module_file);

// The switch [BASIC] ENABLED states: 1/on/yes/true, 0/off/no/false (any case), anything else not stated.
PatchToggle read_enabled_switch(std::string_view ini_text);

// A module's switch as the patch will see it: the user's copy decides when it states one, else the
// game's own copy.
PatchToggle patch_module_state(std::string_view game_folder,
                               const std::optional<std::string>& documents_game_folder,
                               std::string_view module_file);

// The version a data manifest states: the first line, in any section, whose key is SHADERS_PATCH_VERSION,
// VERSION or SHADERS_PATCH settles it.
std::optional<std::string> read_patch_version(std::string_view manifest);

// What a removal or a module press reports: one line, and whether all went as asked.
struct PatchReport {
    std::string text;
    bool good = false;
    bool operator==(const PatchReport&) const = default;
};

// The file calls a removal makes; the system's own unless a test puts failing ones in.
struct RemovalCalls {
    std::function<Result<void>(std::string_view)> remove_file = [](std::string_view path) {
        return platform::remove_file(path);
    };
    std::function<Result<void>(std::string_view)> remove_tree = [](std::string_view path) {
        return platform::remove_tree(path);
    };
};

// Takes the loader and the extension folder out of the game folder, nothing else; links are removed as
// links, never followed. Good only when everything it tried to remove went.
PatchReport remove_shader_patch(const std::optional<std::string>& game_folder,
                                const RemovalCalls& calls = {});

// A press on a module's card: ON when it shows OFF or THE PATCH DECIDES, else OFF, written to the user's
// copy of the module's settings. The new switch when it was written.
struct ModulePress {
    PatchReport report;
    std::optional<PatchToggle> state;
};
ModulePress press_module(const std::optional<std::string>& documents_game_folder, const PatchModule& module,
                         PatchToggle shown);

// `item_folder` is content/cars/<id> or content/tracks/<id> under the game folder.
bool patch_config_present(std::string_view item_folder);
// The same for the item `item` inside `folder` (content/cars or content/tracks).
bool patch_config_present(const platform::OpenFolder& folder, std::string_view item);

}  // namespace vd::ac
