#pragma once

// Names for pictures: which requests are the same picture, and what its small copy on disk is called.
// Both read a path the way Windows does, on every system, so the cache keeps its names when a path is
// spelled with other separators, a "." between them, or a lower-case drive letter.

#include <cstdint>
#include <string>
#include <string_view>

#include "pictures/picture.h"

namespace vd::art {

inline constexpr std::uint32_t k_thumb_side = 384;
inline constexpr std::uint32_t k_full_side = 1280;

// Equal for two paths whose prefixes and components are equal: "/" and "\" both separate, repeated
// separators and "." components do not count, the drive letter ignores case.
std::string picture_key(std::string_view path);

// The cache file name ("0123456789abcdef.png") of a small picture of `path` last changed at `mtime_s`
// seconds after 1970.
std::string thumb_file_name(std::string_view path, std::uint64_t mtime_s);

}  // namespace vd::art
