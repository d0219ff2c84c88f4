#include "lib/version_marker.h"

#include <cstring>

namespace vd::memlink {

namespace {

// `used` keeps the marker in every program linked with this file, read or not.
[[gnu::used]] constexpr char k_marker[] = "MEMLINK-VERSION=0.7.0;";
// The prefix is taken from the marker itself: a second copy of it in the program's data would be the
// first one a scan of the program's own file finds.
constexpr std::size_t k_prefix_size = 16;
static_assert(std::string_view(k_marker).substr(k_prefix_size) == std::string_view("0.7.0;"));
static_assert(std::string_view(k_marker).substr(k_prefix_size, expected_bridge_version.size()) ==
              expected_bridge_version);

bool is_valid_utf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        std::size_t n = 0;
        char32_t least = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0) {
            n = 1, least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2, least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3, least = 0x10000;
        } else {
            return false;
        }
        if (i + n >= bytes.size()) return false;
        char32_t code = c & (0x3F >> n);
        for (std::size_t k = 1; k <= n; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

}  // namespace

std::string_view bridge_marker() {
    return k_marker;
}

std::optional<std::string> bridge_version_from_bytes(std::string_view bytes) {
    const std::string_view prefix(k_marker, k_prefix_size);
    const std::size_t at = bytes.find(prefix);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t start = at + prefix.size();
    const std::size_t end = bytes.find(';', start);
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view text = bytes.substr(start, end - start);
    if (!is_valid_utf8(text)) return std::nullopt;
    return std::string(text);
}

}  // namespace vd::memlink
