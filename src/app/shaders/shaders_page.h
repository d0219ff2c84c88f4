#pragma once

// SHADERS: the Custom Shaders Patch: whether it is in the game, getting a build and taking it out, its
// module switches, and what installed brings its own configuration for it. Drawn inside the frame's
// scroll area.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/pages.h"
#include "app/shaders/shaders_state.h"
#include "games/assetto_corsa/content/catalogue.h"

namespace vd::app {

struct App;

// INSTALLED, HALF THERE or NOT INSTALLED.
std::string_view patch_badge(const ac::ShaderPatchState& state);

// The module cards for a content `width`: columns of 300 points and more with 14 between them.
struct ModuleGrid {
    int columns = 1;
    float card_width = 0;
    float height = 0;  // of the whole block
    bool operator==(const ModuleGrid&) const = default;
};
ModuleGrid module_grid(float width);

// Reads the nine switches again when the game or Documents folder differs from the ones they were read
// for, or those were forgotten. True when it read them.
bool refresh_module_states(ModuleStates& states, const std::string& game_folder,
                           const std::optional<std::string>& documents_folder);

// The line above the chips: how many of what is installed bring their own configuration, and whether
// that is said in the warm colour (they go without it, the patch being incomplete).
struct MadeForPatchLine {
    std::string text;
    bool warm = false;
    bool operator==(const MadeForPatchLine&) const = default;
};
MadeForPatchLine made_for_patch_line(std::size_t count, bool patch_installed);

// The flagged cars, then the flagged circuit layouts, of `catalogue`, with their names; not measured.
std::vector<PatchChip> collect_patch_chips(const ac::Catalogue& catalogue);

// Sets each chip's x in rows no wider than `width` (a chip wider than that has a row of its own), `gap`
// apart; the index of the first chip of each row.
std::vector<std::size_t> lay_out_chips(std::span<PatchChip> chips, float width, float gap);

// A chip's press: LIBRARY on that car or circuit layout.
void open_in_library(App& app, const PatchChip& chip);

// After the patch was taken out or a build went in: the module switches are read again, the content and
// the machine are looked at again, and the selection is taken over by name. What was dropped stays.
void look_at_the_game_again(App& app, const std::optional<std::string>& game_folder);

// `width` is the content width (the scroll area's less 8 points).
void draw_shaders_page(App& app, const ac::Catalogue& catalogue, float width,
                       const std::optional<std::string>& documents_folder);

// The page in the frame: a line that sends to the settings while the game is not found; else the
// module switches read again when due and the page inside a scroll area of its own.
void show_shaders_page(App& app, const PageFrame& frame);

}  // namespace vd::app
