#include "net/address_rule.h"

namespace vd::net {

bool address_may_be_fetched(std::string_view address) {
    if (address.starts_with("https://")) return true;
    if (address.size() < 17) return false;
    std::string_view host = address.substr(0, 16);
    if (host != "http://127.0.0.1" && host != "http://localhost") return false;
    return address[16] == ':' || address[16] == '/';
}

}  // namespace vd::net
