#pragma once

// A game server's address as a player types it: "address:port".

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace vd::net {

struct ServerAddress {
    std::string ip;
    std::uint16_t port = 0;
    std::uint16_t http_port = 0;  // where the server says what it runs: one above the race port
    bool operator==(const ServerAddress&) const = default;
};

// "address:port" (a bracketed address loses its brackets) read: the HTTP port is one above the race port,
// 65535 staying 65535. Otherwise the one line saying what is wrong with the text.
std::variant<ServerAddress, std::string> parse_server_address(std::string_view text);

}  // namespace vd::net
