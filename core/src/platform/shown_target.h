#pragma once

// What the desktop is asked to open when the launcher shows a folder or a web page.

#include <string>
#include <string_view>

#include "base/result.h"

namespace vd::platform {

// An https:// page as it is, a folder as it is, and for anything else that exists the folder it lies in
// ("." when it has none): a file is shown where it lies, never run or opened. An error for a path that
// is not there.
Result<std::string> shown_target(std::string_view folder_or_page);

}  // namespace vd::platform
