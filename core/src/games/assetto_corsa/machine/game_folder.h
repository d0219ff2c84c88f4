#pragma once

// Where the game is installed.

#include <optional>
#include <string>

#include "games/assetto_corsa/file_view.h"
#include "platform/platform.h"

namespace vd::ac {

// The game folder: the folder the player set when it exists (unchanged, even when it is a file), else the
// first library holding steamapps/common/assettocorsa, else the first usual install folder on a drive that
// holds content/cars. Asks the disk, registry and environment afresh on every call; none when nothing fits.
std::optional<std::string> find_game(const platform::Os& os, const std::optional<std::string>& set_folder,
                                     const FileView& files = real_files());

}  // namespace vd::ac
