#include "base/version.h"

namespace vd {

namespace {
// `used` keeps the marker in the binary even though nothing reads it at run time.
[[gnu::used]] constexpr char k_marker[] = "VELODECK-APP-VERSION=0.1.0;";
constexpr std::string_view k_prefix = "VELODECK-APP-VERSION=";
}  // namespace

std::string_view app_version_marker() {
    return k_marker;
}

std::string_view app_version() {
    std::string_view marker = k_marker;
    return marker.substr(k_prefix.size(), marker.size() - k_prefix.size() - 1);
}

}  // namespace vd
