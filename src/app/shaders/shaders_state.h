#pragma once

// What the SHADERS page keeps in the App between frames: the nine module switches as last read with the
// folders they were read for, and the "Made for the patch" chips of the current catalogue.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <imgui.h>

#include "games/assetto_corsa/content/csp.h"

namespace vd::app {

using ModuleSwitches = std::array<ac::PatchToggle, ac::k_patch_modules.size()>;

constexpr ModuleSwitches all_left_to_the_patch() {
    ModuleSwitches out{};
    out.fill(ac::PatchToggle::NotStated);
    return out;
}

// The switches of `ac::k_patch_modules`, in its order.
struct ModuleStates {
    struct Folders {
        std::string game;
        std::optional<std::string> documents;
    };
    ModuleSwitches switches = all_left_to_the_patch();
    // The folders they were read for; none before the first read and once a look-again forgot them.
    std::optional<Folders> read_for;
};

// One car or circuit layout that brings its own configuration for the patch.
struct PatchChip {
    std::string label;
    std::size_t index = 0;  // into the catalogue's cars or tracks
    bool circuit = false;
    float width = 0;  // of the chip, in the face it was measured with
    float x = 0;      // from the list's left edge, as last laid out
};

// One row of chips at rest as painted, relative to the row's top left corner, kept between frames: a row
// scrolled into view again is copied rather than painted again.
struct PaintedChipRow {
    ImVec2 fraction{};  // of the corner's position when painted: text lands on whole pixels from there
    std::vector<ImDrawVert> vertices;
    std::vector<ImDrawIdx> indices;  // from the row's first vertex
};

// What the painted rows hold good for: another face, atlas, colour or corner paints them again.
struct ChipPaintKey {
    const ImFont* font = nullptr;
    ImTextureID texture = nullptr;
    ImVec2 white_pixel{};
    ImU32 border = 0;
    ImU32 label = 0;
    float radius = 0;
    float text_top = 0;
    bool operator==(const ChipPaintKey& o) const {
        return font == o.font && texture == o.texture && white_pixel.x == o.white_pixel.x &&
               white_pixel.y == o.white_pixel.y && border == o.border && label == o.label &&
               radius == o.radius && text_top == o.text_top;
    }
};

// The chips of one catalogue, measured once and laid out again only for another width.
struct PatchChips {
    std::uint64_t generation = 0;         // of the catalogue they were collected from; 0 for none
    float measured_at = 0;                // the font size they were measured with
    float laid_out_for = -1;              // the width they were last laid out in
    std::vector<PatchChip> chips;         // the cars first, then the circuits, in catalogue order
    std::vector<std::size_t> row_starts;  // the first chip of each row
    // The chip under the pointer and the one under it before, whose hover still eases out.
    std::optional<std::size_t> under;
    std::optional<std::size_t> leaving;
    float top = 0, left = 0;  // where the list was last drawn, in screen points
    // The rows at rest as last painted (empty: not painted yet), for `painted_with`; cleared with the layout.
    std::vector<PaintedChipRow> painted;
    ChipPaintKey painted_with;
};

struct ShadersPageState {
    ModuleStates module_states;
    PatchChips chips;
    // The message line: the last module press or removal, good or not.
    std::optional<ac::PatchReport> message;
};

}  // namespace vd::app
