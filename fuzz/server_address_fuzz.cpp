// Feeds any bytes to the reader of a typed server address. It must never crash; an address it takes has
// a host without brackets at its ends, a race port that is not 0 and an HTTP port one above it (65535
// staying 65535).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "net/server_address.h"

namespace {
void check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = vd::net::parse_server_address(text);
    if (const auto* failed = std::get_if<std::string>(&parsed)) {
        check(!failed->empty());
        return 0;
    }
    const auto& address = std::get<vd::net::ServerAddress>(parsed);
    check(!address.ip.empty() && address.ip.front() != '[' && address.ip.back() != ']');
    check(address.port != 0);
    check(address.http_port == (address.port == 65535 ? 65535 : address.port + 1));
    return 0;
}
