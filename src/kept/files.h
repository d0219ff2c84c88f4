#pragma once

// Reading the launcher's own JSON files.

#include <optional>
#include <string>
#include <string_view>

namespace vd::kept {

// The whole file when it can be read and is UTF-8 text; nothing otherwise.
std::optional<std::string> read_kept_file(std::string_view path);

// Where a file that would not load is kept: `backup` itself, or when something other than a file has
// taken that name, the next free one of `backup.2` to `backup.9`; none when all are taken.
std::optional<std::string> free_backup_path(std::string_view backup);

}  // namespace vd::kept
