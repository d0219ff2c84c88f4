#include "games/assetto_corsa/machine/game_folder.h"

#include "games/assetto_corsa/machine/steam.h"
#include "platform/paths.h"

namespace vd::ac {

std::optional<std::string> find_game(const platform::Os& os, const std::optional<std::string>& set_folder,
                                     const FileView& files) {
    if (set_folder && !set_folder->empty() && files.exists(*set_folder)) return set_folder;

    for (const std::string& library : steam_libraries(os, files)) {
        std::string candidate = join_names(library, {"steamapps", "common", "assettocorsa"});
        if (files.exists(candidate)) return candidate;
    }
    // Copies installed by hand sit in a few usual places; one counts only when it has content to show.
    for (const std::string& root : drive_roots(os)) {
        for (std::string candidate :
             {join_names(root, {"assettocorsa"}), join_names(root, {"Games", "assettocorsa"}),
              join_names(root, {"Games", "Assetto Corsa"})}) {
            if (files.is_folder(join_names(candidate, {"content", "cars"}))) return candidate;
        }
    }
    return std::nullopt;
}

}  // namespace vd::ac
