#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace vd::platform {

// The SHA-256 of `bytes`, as 64 lower-case hexadecimal digits.
Result<std::string> sha256_hex(std::string_view bytes);

}  // namespace vd::platform
