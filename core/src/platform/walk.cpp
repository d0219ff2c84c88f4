/*
 * Walks a folder tree with an explicit stack of listings instead of recursion, and builds tree
 * removal on that walk. Removal deletes files and links while walking but only collects the
 * folders, which go afterwards, once they are empty.
 */
#include "platform/walk.h"

#include <vector>

#include "platform/paths.h"

namespace vd::platform {

namespace {

// One folder on the way down: its full listing, the index of the next entry to visit, and its path
// in both forms.
struct Level {
    std::vector<FolderEntry> entries;
    std::size_t next = 0;
    std::string path;
    std::string relative;
};

}  // namespace

void walk_folder(std::string_view root, int max_depth, const std::function<bool(const WalkEntry&)>& visit) {
    std::vector<Level> levels;
    auto enter = [&](std::string path, std::string relative) {
        auto entries = list_folder(path);
        // An unreadable folder pushes no level, so the loop simply goes on with the next entry of
        // its parent.
        if (!entries) return;
        levels.push_back(Level{std::move(*entries), 0, std::move(path), std::move(relative)});
    };
    enter(std::string(root), "");
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.entries.size()) {
            levels.pop_back();
            continue;
        }
        // The index moves on before the visit, so the walk resumes behind this entry when it comes
        // back up. `level` and `found` point into `levels`; the push in `enter` can move that
        // storage, so neither may be used after it.
        const FolderEntry& found = level.entries[level.next++];
        WalkEntry entry;
        entry.path = join(level.path, found.name);
        entry.relative = level.relative.empty() ? found.name : level.relative + "/" + found.name;
        // With only the root on the stack the size is 1, the depth of the root's own entries. At
        // max_depth 2, "a/b" (depth 2) is visited but not entered.
        entry.depth = static_cast<int>(levels.size());
        entry.own_kind = found.own_kind;
        entry.is_link = found.is_link;
        entry.size = found.size;
        if (!visit(entry)) return;
        if (entry.own_kind == FileKind::Folder && (max_depth == 0 || entry.depth < max_depth)) {
            enter(std::move(entry.path), std::move(entry.relative));
        }
    }
}

Result<void> remove_tree(std::string_view path) {
    auto facts = file_info(path);
    if (!facts) return {};
    if (facts->own_kind != FileKind::Folder) {
        if (auto removed = remove_file(path); !removed) {
            // A link to a folder on Windows is removed as a folder.
            if (facts->is_link && remove_empty_folder(path)) return {};
            return removed;
        }
        return {};
    }
    // The root goes in first because the walk never visits it; in reverse order it is removed
    // last.
    std::vector<std::string> folders{std::string(path)};
    Result<void> outcome;
    walk_folder(path, 0, [&](const WalkEntry& entry) {
        if (entry.own_kind == FileKind::Folder) {
            folders.push_back(entry.path);
            return true;
        }
        outcome = remove_file(entry.path);
        if (!outcome && entry.is_link && remove_empty_folder(entry.path)) outcome = {};
        return outcome.has_value();
    });
    if (!outcome) return outcome;
    // A folder's contents were visited after it, so the reverse order empties each before it goes.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        if (auto removed = remove_empty_folder(*it); !removed) return removed;
    }
    return {};
}

}  // namespace vd::platform
