#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace vd::platform::win {

// The system's open-file dialog (or its pick-folder form) with no owner window. None when cancelled or
// when the dialog cannot be shown.
std::optional<std::string> choose_path(FileDialogKind kind, std::string_view title);

}  // namespace vd::platform::win
