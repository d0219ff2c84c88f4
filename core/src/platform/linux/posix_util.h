#pragma once

// Small pieces shared by the Linux implementation files.

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/platform.h"

namespace vd::platform::posix {

// "{path}: {the system's text for errno}", the way every file failure reads.
std::string path_error(std::string_view path, int error);
std::string system_text(int error);

// list_folder and read_file on `relative` inside the open folder `at` (AT_FDCWD and "": the path itself),
// with errors naming `base` joined with `relative`.
Result<std::vector<FolderEntry>> list_folder_at(int at, std::string_view base, std::string_view relative,
                                                Listing detail);
Result<std::string> read_file_at(int at, std::string_view base, std::string_view relative, std::size_t limit);

}  // namespace vd::platform::posix
