#pragma once

// Made-up lobby answers shaped like the public list: keys in any order, some servers in the array form,
// integers now and then quoted, keys the launcher does not read (with nested values), names in many
// scripts and with escapes, car lists repeated from server to server as packs and leagues repeat them, and
// a share of entries the launcher must drop (no address, port 0, a wrong type). The same seed gives the
// same text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vd::bench {

struct LobbyList {
    std::string body;
    // The names of the servers the launcher keeps, in the lobby's order.
    std::vector<std::string> kept_names;
};

// About 870 bytes a server: 9,000 make some 7.8 MB.
LobbyList make_lobby_list(std::size_t servers, std::uint32_t seed = 1);

}  // namespace vd::bench
