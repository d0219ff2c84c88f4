/*
 * Counts the files in a URI list by cutting one line at a time off a view, without copying.
 */
#include "chrome/uri_list.h"

#include <algorithm>

namespace vd::chrome {

int count_uri_list(std::string_view list) {
    int files = 0;
    while (!list.empty()) {
        const std::size_t end = std::min(list.find('\n'), list.size());
        std::string_view line = list.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty() && line.front() != '#') ++files;
        // Capped because a last line without LF has nothing after it to skip.
        list.remove_prefix(std::min(end + 1, list.size()));
    }
    return files;
}

}  // namespace vd::chrome
