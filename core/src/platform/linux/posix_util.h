#pragma once

// Small pieces shared by the Linux implementation files.

#include <string>
#include <string_view>

namespace vd::platform::posix {

// "{path}: {the system's text for errno}", the way every file failure reads.
std::string path_error(std::string_view path, int error);
std::string system_text(int error);

// Names from the system as UTF-8 text: each byte that does not start or continue a valid sequence becomes
// U+FFFD.
std::string lossy_utf8(std::string_view bytes);

}  // namespace vd::platform::posix
