#pragma once

// Small pieces shared by the Linux implementation files.

#include <string>
#include <string_view>

namespace vd::platform::posix {

// "{path}: {the system's text for errno}", the way every file failure reads.
std::string path_error(std::string_view path, int error);
std::string system_text(int error);

}  // namespace vd::platform::posix
