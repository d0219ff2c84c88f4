/*
 * Edits the name lists in place, with recent names newest first and starred names in the order
 * they were added.
 */
#include "kept/lists.h"

#include <algorithm>

namespace vd::kept {

void toggle_starred(std::vector<std::string>& list, std::string_view name) {
    auto at = std::find(list.begin(), list.end(), name);
    if (at != list.end())
        list.erase(at);
    else
        list.emplace_back(name);
}

void push_recent(std::vector<std::string>& list, std::string_view name) {
    // `name` must not view an entry of `list`, because this erase can move or destroy it before
    // the next line copies it.
    std::erase(list, name);
    list.emplace(list.begin(), name);
    if (list.size() > k_recent_limit) list.resize(k_recent_limit);
}

std::string circuit_key(std::string_view track, std::string_view layout) {
    std::string key(track);
    if (!layout.empty()) key.append("/").append(layout);
    return key;
}

}  // namespace vd::kept
