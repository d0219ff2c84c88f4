#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vd::net {

// A web address taken apart the way the transport will read it. Only the forms that read the same to
// every reader are taken: an "http" or "https" scheme (any case), "//", a host, an optional port and the
// rest. User information ("name:secret@"), back slashes, white space, control bytes and percent signs in
// the host are refused rather than guessed at, so what is judged is the host that is contacted.
struct WebAddress {
    bool https = false;
    std::string host;                   // lower-cased; an IPv6 literal keeps its brackets: "[::1]"
    std::optional<std::uint16_t> port;  // as written, when written
    std::string_view rest;              // from the first "/", "?" or "#" after the host, or empty
};
std::optional<WebAddress> parse_web_address(std::string_view address);

// Whether the host names this machine: "localhost", "127.0.0.1" or "[::1]", a trailing dot allowed.
bool is_this_machine(std::string_view host);

// Whether an address taken from outside may be fetched at all: any https address, and plain http only to
// this machine, with a port or a path after the host ("http://localhost" alone is refused). Decided on
// the parsed host, never on the text's prefix.
bool address_may_be_fetched(std::string_view address);

}  // namespace vd::net
