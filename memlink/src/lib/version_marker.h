#pragma once

// The bridge library's version marker: "MEMLINK-VERSION=<version>;" somewhere in the bytes of every
// program built with the library, so a program's version can be read from its file without running it.

#include <optional>
#include <string>
#include <string_view>

namespace vd::memlink {

// The version of the bridge library this program is built with.
inline constexpr std::string_view expected_bridge_version = "0.7.0";

// This program's own marker, as it stands in its file.
std::string_view bridge_marker();

// The text between the first "MEMLINK-VERSION=" and the ";" after it, when that text is valid UTF-8
// (possibly empty). Only the first marker counts: a broken first marker hides any later one.
std::optional<std::string> bridge_version_from_bytes(std::string_view bytes);

}  // namespace vd::memlink
