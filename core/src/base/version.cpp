#include "base/version.h"

#include <algorithm>
#include <array>

namespace vd {

namespace {

constexpr std::string_view k_prefix = "VELODECK-APP-VERSION=";

constexpr auto make_marker() {
    std::array<char, k_prefix.size() + k_app_version.size() + 2> marker{};
    auto end = std::copy(k_prefix.begin(), k_prefix.end(), marker.begin());
    end = std::copy(k_app_version.begin(), k_app_version.end(), end);
    *end = ';';
    return marker;  // ends with a zero
}

// `used` keeps the marker in the binary even though nothing reads it at run time.
[[gnu::used]] constexpr auto k_marker = make_marker();

}  // namespace

std::string_view app_version_marker() {
    return {k_marker.data(), k_marker.size() - 1};
}

std::string_view app_version() {
    return k_app_version;
}

}  // namespace vd
