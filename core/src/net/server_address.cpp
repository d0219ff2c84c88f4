/*
 * Splits typed text at its last colon into an address and a port, answering with either the
 * finished ServerAddress or a sentence that names the first thing wrong with the text.
 */
#include "net/server_address.h"

#include <optional>

#include <fmt/format.h>

#include "base/text.h"

namespace vd::net {

namespace {

// An optional "+" and decimal digits up to 65535; anything else, overflow included, is none.
std::optional<std::uint32_t> read_port(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        // Checked after every digit, so value stays below 655360 and the multiplication cannot
        // wrap however long the text is.
        if (value > 65535) return std::nullopt;
    }
    return value;
}

}  // namespace

std::variant<ServerAddress, std::string> parse_server_address(std::string_view text) {
    const std::string_view typed = trim(text);
    if (typed.empty()) return std::string("nothing typed yet");
    // The last colon, since a bracketed address holds colons of its own: "[::1]:9600" gives
    // "[::1]" and "9600".
    const std::size_t colon = typed.rfind(':');
    if (colon == std::string_view::npos) {
        return fmt::format("{} has no port \u2014 write it as address:port", typed);
    }
    std::string_view address = trim(typed.substr(0, colon));
    while (address.starts_with('['))
        address.remove_prefix(1);
    while (address.ends_with(']'))
        address.remove_suffix(1);
    if (address.empty()) return std::string("there is a port but no address");
    const std::string_view port_text = typed.substr(colon + 1);
    const std::optional<std::uint32_t> port = read_port(trim(port_text));
    if (!port) return fmt::format("{} is not a port", port_text);
    if (*port == 0) return std::string("port 0 is not a port");
    // Adding 1 to 65535 and narrowing to 16 bits would give 0, hence the cap.
    return ServerAddress{std::string(address), static_cast<std::uint16_t>(*port),
                         static_cast<std::uint16_t>(*port == 65535 ? 65535 : *port + 1)};
}

}  // namespace vd::net
