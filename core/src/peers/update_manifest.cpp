/*
 * Decides where the update manifest is fetched from, reads it, picks the build for the running
 * system and compares version numbers. Comparison splits both versions into numeric parts and
 * never fails: a part that can't be read counts as 0.
 */
#include "peers/update_manifest.h"

#include <charconv>

#include "base/text.h"
#include "net/address_rule.h"
#include "platform/host.h"

namespace vd::update {

std::string built_in_manifest_address() {
    return "https://" + std::string(k_site_host) + "/download/velodeck.json";
}

std::string launcher_page_address() {
    return "https://" + std::string(k_site_host) + "/launcher/";
}

Result<Manifest> read_manifest(std::string_view text) {
    return json::read<Manifest>(text);
}

// Returns a reference into `manifest`, which must outlive it; the optional is empty when no build
// is offered for this system.
const std::optional<Download>& own_download(const Manifest& manifest) {
    return platform::k_windows ? manifest.windows : manifest.linux;
}

std::string manifest_address(const std::optional<std::string>& override) {
    if (override && is_valid_utf8(*override) && net::address_may_be_fetched(*override)) return *override;
    return built_in_manifest_address();
}

std::uint64_t version_part(std::string_view piece) {
    if (piece.starts_with('+')) piece.remove_prefix(1);
    if (piece.empty()) return 0;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // The whole piece must be a number that fits 64 bits, so "7a" and "99999999999999999999" both
    // give 0.
    if (error != std::errc{} || end != piece.data() + piece.size()) return 0;
    return value;
}

std::vector<std::uint64_t> parse_version(std::string_view text) {
    text = trim(text);
    while (text.starts_with('v'))
        text.remove_prefix(1);
    // Cutting at the first '-' or '+' makes "0.5.5-x" equal to "0.5.5".
    text = text.substr(0, text.find_first_of("-+"));
    std::vector<std::uint64_t> parts;
    for (;;) {
        const std::size_t dot = text.find('.');
        parts.push_back(version_part(text.substr(0, dot)));
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    return parts;
}

bool is_newer_version(std::string_view candidate, std::string_view own) {
    const auto a = parse_version(candidate);
    const auto b = parse_version(own);
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::uint64_t x = i < a.size() ? a[i] : 0;
        const std::uint64_t y = i < b.size() ? b[i] : 0;
        if (x != y) return x > y;
    }
    return false;
}

std::string_view address_host(std::string_view address) {
    if (const auto scheme = address.find("://"); scheme != std::string_view::npos)
        address.remove_prefix(scheme + 3);
    address = address.substr(0, address.find_first_of("/?#"));
    // The path is already cut off, so an '@' in it can't be taken for the end of the user name.
    if (const auto at = address.rfind('@'); at != std::string_view::npos) address.remove_prefix(at + 1);
    // A bracketed IPv6 host holds colons itself, so it ends at ']': "[::1]:80" gives "[::1]".
    if (address.starts_with('[')) return address.substr(0, address.find(']') + 1);
    return address.substr(0, address.find(':'));
}

}  // namespace vd::update
