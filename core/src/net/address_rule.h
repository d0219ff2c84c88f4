#pragma once

#include <string_view>

namespace vd::net {

// Whether an address taken from outside may be fetched at all: any "https://" address, and plain http
// only to this machine ("http://127.0.0.1" or "http://localhost" followed at once by ":" or "/").
// Byte-exact and case-sensitive; the text is not parsed.
bool address_may_be_fetched(std::string_view address);

}  // namespace vd::net
