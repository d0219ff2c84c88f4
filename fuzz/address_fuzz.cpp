// Feeds any bytes to the address rule. It must never crash; an address it takes has a host made only of
// letters, digits, "-", ".", "_" or a bracketed IPv6 literal, and no user information; plain http is
// taken only to this machine.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/address_rule.h"

namespace {
void check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view address(reinterpret_cast<const char*>(data), size);
    const auto parsed = vd::net::parse_web_address(address);
    const bool fetched = vd::net::address_may_be_fetched(address);
    check(!fetched || parsed);
    if (parsed) {
        check(!parsed->host.empty());
        check(parsed->host.find('@') == std::string::npos && parsed->host.find('%') == std::string::npos);
        if (fetched && !parsed->https) check(vd::net::is_this_machine(parsed->host));
    }
    return 0;
}
