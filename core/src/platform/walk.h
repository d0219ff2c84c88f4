#pragma once

// Going through a folder tree, and removing one, on top of the file functions of the platform seam.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/disk.h"
#include "platform/platform.h"

namespace vd::platform {

struct WalkEntry {
    std::string path;                       // the root joined with `relative`, with this machine's separators
    std::string relative;                   // the names below the root, joined by "/"
    int depth = 0;                          // 1 for the root's own entries
    FileKind own_kind = FileKind::Missing;  // the entry itself: a link is Other
    bool is_link = false;
    std::uint64_t size = 0;
};

// Visits everything below `root`, depth first, a folder before what it holds, the entries of one folder
// in the order the system lists them. Links are visited but never entered; a folder that cannot be read
// is visited and its contents skipped. Entries deeper than `max_depth` (0: no limit) are not visited.
// Each folder is read whole and closed before the walk goes down, so one folder handle is open at a time.
// `visit` returns false to end the walk.
void walk_folder(std::string_view root, int max_depth, const std::function<bool(const WalkEntry&)>& visit);

// Removes a file, a link or a folder with everything in it. Links are removed themselves: nothing is
// ever removed through one. A missing path is no failure. The first failure ends the removal.
Result<void> remove_tree(std::string_view path);

}  // namespace vd::platform
