#pragma once

// UTF-8 inside the program, UTF-16 at every Windows call.

#include <windows.h>

#include <string>
#include <string_view>

namespace vd::platform::win {

std::wstring widen(std::string_view utf8);
// Unpaired surrogates, which Windows file names may hold, become U+FFFD.
std::string narrow(std::wstring_view wide);
// A path as the wide-character file calls take it. A long absolute path gets the \\?\ prefix, which
// lifts the 260-character limit; its separators become backslashes.
std::wstring system_path(std::string_view path);

// The system's one-line text for an error code, e.g. "Access is denied."
std::string error_text(DWORD code);
// "{path}: {system error}" for the calling thread's last error.
std::string path_error(std::string_view path);

}  // namespace vd::platform::win
