#pragma once

// Starting other programs with CreateProcessW.

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace vd::platform::win {

// The command line that hands `args` to the program unchanged, as its C runtime splits command lines:
// the program's path quoted when it needs it, each argument quoted and its backslashes and quotes escaped.
std::wstring command_line(std::string_view program, const std::vector<std::string>& args);

// The launcher's environment with the request's variables added or replaced (names compared ignoring
// case, as Windows does), as the sorted block CreateProcessW takes. Fails for a name that is empty or
// holds "=" or NUL, or a value that holds NUL.
Result<std::wstring> environment_block(const std::vector<std::pair<std::string, std::string>>& changes);

// Starts the program without a console of its own and without inheriting any handle, and closes the
// handles to it at once.
Result<std::uint32_t> start_detached(const StartRequest& request);

}  // namespace vd::platform::win
