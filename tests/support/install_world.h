#pragma once

// Test support for installs into the game: a temporary game folder, the items dropped into it, and what
// its folders hold after an install, a failure or a kill.

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "games/assetto_corsa/adding/found_item.h"
#include "platform/fake/temp_folder.h"
#include "platform/platform.h"
#include "platform/walk.h"

namespace vd::ac::test_game {

using Files = std::vector<std::string>;

// Every file below `folder` as "relative=bytes" (or "relative=size" with `sizes`), sorted; with `folders`,
// each folder as "relative/" too.
inline Files listed_below(const std::string& folder, bool folders, bool sizes) {
    Files out;
    platform::walk_folder(folder, 0, [&](const platform::WalkEntry& e) {
        if (e.own_kind == platform::FileKind::Folder) {
            if (folders) out.push_back(e.relative + "/");
            return true;
        }
        const auto bytes = platform::read_file(e.path);
        out.push_back(e.relative + "=" +
                      (sizes ? std::to_string(bytes.value_or("").size()) : bytes.value_or("<unreadable>")));
        return true;
    });
    std::ranges::sort(out);
    return out;
}

// The files below `folder` with their bytes.
inline Files files_below(const std::string& folder) {
    return listed_below(folder, false, false);
}
// The files with their bytes and the folders, so an empty folder left behind shows.
inline Files tree_below(const std::string& folder) {
    return listed_below(folder, true, false);
}
// The files with their sizes, for items too large to compare by their bytes.
inline Files file_sizes_below(const std::string& folder) {
    return listed_below(folder, false, true);
}

// Every file and folder below `folder` with a hidden name on its way: what an install leaves while under way.
inline Files hidden_below(const std::string& folder) {
    Files hidden;
    for (const std::string& entry : tree_below(folder))
        if (entry.starts_with('.') || entry.find("/.") != std::string::npos) hidden.push_back(entry);
    return hidden;
}

// A temporary folder holding an empty game folder, "game", beside whatever a test drops there.
struct TempGame : platform::TempFolder {
    std::string game = make_folder("game");
    std::string cars() const { return *this / "game/content/cars"; }
};

inline FoundItem car_from_folder(std::string id, std::string path) {
    return FoundItem{std::move(id), std::nullopt, std::nullopt, FolderSource{std::move(path)},
                     ContentKind::Car};
}

inline FoundItem from_zip(ContentKind kind, std::string id, std::string archive, std::string root,
                          std::optional<std::string> car = std::nullopt) {
    return FoundItem{std::move(id), std::nullopt, std::move(car),
                     ZipSource{std::move(archive), std::move(root)}, kind};
}

}  // namespace vd::ac::test_game
