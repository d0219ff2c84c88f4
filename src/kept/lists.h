#pragma once

// The name lists kept in the settings (starred and recent cars, circuits, servers). Names compare byte
// for byte.

#include <string>
#include <string_view>
#include <vector>

namespace vd::kept {

inline constexpr std::size_t k_recent_limit = 8;

// Removes the first entry equal to `name`, or appends it when there is none.
void toggle_starred(std::vector<std::string>& list, std::string_view name);
// Moves `name` to the front (every other copy removed) and keeps at most k_recent_limit entries.
void push_recent(std::vector<std::string>& list, std::string_view name);

// The key of a circuit in the recent and starred lists: its id, then "/" and the layout id when the
// circuit has layouts.
std::string circuit_key(std::string_view track, std::string_view layout);

}  // namespace vd::kept
