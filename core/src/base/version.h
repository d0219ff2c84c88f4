#pragma once

#include <string_view>

namespace vd {

// The launcher's version: the one place it is written. The crash note, the User-Agent of every request
// and the self-update's comparison all read it from here.
inline constexpr std::string_view k_app_version = "0.5.5";

// The version, also stored in the executable as "VELODECK-APP-VERSION=<version>;" so that other programs
// of the family can read it from the file without running it.
std::string_view app_version();
std::string_view app_version_marker();

}  // namespace vd
