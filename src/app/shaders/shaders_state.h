#pragma once

// What the SHADERS page keeps in the App between frames: the nine module switches as last read with the
// folders they were read for, and the "Made for the patch" chips of the current catalogue.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
};

struct ShadersPageState {
    ModuleStates module_states;
    PatchChips chips;
    // The message line: the last module press or removal, good or not.
    std::optional<ac::PatchReport> message;
};

}  // namespace vd::app
