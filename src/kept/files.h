#pragma once

// Reading the launcher's own JSON files.

#include <optional>
#include <string>
#include <string_view>

namespace vd::kept {

// The whole file when it can be read and is UTF-8 text; nothing otherwise.
std::optional<std::string> read_kept_file(std::string_view path);

}  // namespace vd::kept
