/*
 * Splits a web address into scheme, host, port and the rest, and decides from these whether it may
 * be fetched. Parsing is strict: whatever does not fit the expected form gives no result, and the
 * decision is then no. Scheme and host come out in lower case, which the comparison with the local
 * names relies on.
 */
#include "net/address_rule.h"

#include <algorithm>

#include "base/number.h"
#include "base/text.h"

namespace vd::net {

namespace {

bool is_letter_digit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A host name or IPv4 address: letters, digits, "-", "." and "_", nothing that a reader could decode.
bool is_plain_host(std::string_view host) {
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return is_letter_digit(c) || c == '-' || c == '.' || c == '_';
    });
}

// "[" hex digits, ":" and "." "]": an IPv6 literal without a zone.
bool is_ipv6_literal(std::string_view host) {
    // Four characters is the shortest literal, "[::]".
    if (host.size() < 4 || host.front() != '[' || host.back() != ']') return false;
    std::string_view inner = host.substr(1, host.size() - 2);
    return inner.find(':') != std::string_view::npos && std::all_of(inner.begin(), inner.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') ||
                      c == ':' || c == '.';
           });
}

}  // namespace

std::optional<WebAddress> parse_web_address(std::string_view address) {
    for (char c : address) {
        // Where char is signed, a byte from 0x80 up would be negative and count as a control
        // character without this cast.
        auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F || c == '\\') return std::nullopt;
    }
    std::size_t colon = address.find("://");
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string scheme = ascii_lowered(address.substr(0, colon));
    if (scheme != "http" && scheme != "https") return std::nullopt;
    std::string_view after = address.substr(colon + 3);
    std::size_t authority_end = after.find_first_of("/?#");
    std::string_view authority = after.substr(0, authority_end);
    // An '@' would put user details before the host, so text that looks like the host might not be
    // it.
    if (authority.find('@') != std::string_view::npos) return std::nullopt;

    WebAddress out;
    out.https = scheme == "https";
    out.rest = authority_end == std::string_view::npos ? std::string_view() : after.substr(authority_end);
    std::string_view host = authority;
    // An IPv6 literal has colons of its own, so its port is looked for only after the bracket.
    // Otherwise the last colon counts, and an earlier one stays in the host and is refused below.
    std::size_t port_colon = authority.starts_with('[') ? authority.find("]:") : authority.rfind(':');
    if (port_colon != std::string_view::npos) {
        // The find stopped at ']', so this moves on to the colon: in "[::1]:80" from 4 to 5, which
        // leaves "[::1]" as the host.
        if (authority.starts_with('[')) ++port_colon;
        host = authority.substr(0, port_colon);
        auto port = parse_u64(authority.substr(port_colon + 1));
        if (!port || *port == 0 || *port > 65535) return std::nullopt;
        out.port = static_cast<std::uint16_t>(*port);
    }
    if (!is_plain_host(host) && !is_ipv6_literal(host)) return std::nullopt;
    out.host = ascii_lowered(host);
    return out;
}

bool is_this_machine(std::string_view host) {
    // One final dot only marks a name as fully qualified, so "localhost." matches; with two dots
    // nothing is removed and the comparison fails.
    if (host.ends_with('.') && !host.ends_with("..")) host.remove_suffix(1);
    return host == "localhost" || host == "127.0.0.1" || host == "[::1]";
}

bool address_may_be_fetched(std::string_view address) {
    auto parsed = parse_web_address(address);
    if (!parsed) return false;
    if (parsed->https) return true;
    // Plain http is for this machine only, and needs a port or something after the host: a bare
    // host name is refused.
    return is_this_machine(parsed->host) && (parsed->port || !parsed->rest.empty());
}

}  // namespace vd::net
