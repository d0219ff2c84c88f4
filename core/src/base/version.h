#pragma once

#include <string_view>

namespace vd {

// The launcher's version, also stored in the executable as "VELODECK-APP-VERSION=<version>;" so that other
// programs of the family can read it from the file without running it.
std::string_view app_version();
std::string_view app_version_marker();

}  // namespace vd
