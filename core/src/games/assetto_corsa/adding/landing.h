#pragma once

// An install lands whole or not at all. It is unpacked under a hidden name beside its destination and
// renamed in once whole; what it replaces is moved aside only at that moment and removed after. A small
// journal beside it names the hidden folders first, so that a start after a kill can finish the job: the
// old item back when the new one never went in, the half copy removed.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vd::ac {

// The names one install works with.
struct Landing {
    std::string journal;
    std::string destination;
    std::string staging;  // the copy is made here
    std::string aside;    // what the destination held, while the copy goes in
};

// The points an install passes, in order: its copy whole, what it replaces set aside (for the patch: the
// first file's), the new one in. A kill right after any of them is finished by the next start.
enum class LandingStep : std::uint8_t { Copied, OldAside, NewIn };
// Told on the install's own thread as it passes each step.
using LandingSteps = std::function<void(LandingStep)>;

// Starts the install of `item` ("abc", or "abc/skins/red" for a livery), below `container` (content/cars,
// content/tracks, content/weather): writes its journal and clears a stale copy. Fails when an install of
// the same item is under way.
Result<Landing> begin_landing(std::string_view container, std::string_view item);
// Moves the destination aside, the whole copy in, then removes what was set aside and the journal. On a
// failure the destination is as it was.
Result<void> complete_landing(const Landing& landing, const LandingSteps& passed = {});
// A copy that failed: the copy and the journal go, the destination was never touched.
void abandon_landing(const Landing& landing);

// The shader patch is written over the game folder: its whole copy's files replace the ones there one by
// one, each old one set aside until all are in, and all put back when one cannot go in.
Result<Landing> begin_patch_landing(std::string_view game_folder);
// Marks the copy whole, then swaps it in.
Result<void> complete_patch_landing(const Landing& landing, const LandingSteps& passed = {});

// Finishes every install a kill cut off in the game folder: a copy that was not whole is removed, the
// item it was to replace comes back; a whole patch copy goes in. Run at start, before the content scan,
// while no install runs.
void finish_interrupted_installs(std::string_view game_folder);

}  // namespace vd::ac
