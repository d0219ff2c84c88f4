#pragma once

// The order ONLINE shows the servers in: more drivers first, equal ones by name in byte order, the lobby's
// order kept for equal keys. Made once for each list read, on the lobby's worker.

#include <cstdint>
#include <vector>

#include "peers/lobby.h"

namespace vd::ac::lobby_detail {

// Positions in `servers`, in that order.
std::vector<std::uint32_t> order_by_drivers(const Listings& servers);

}  // namespace vd::ac::lobby_detail
