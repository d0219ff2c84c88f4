#pragma once

// The system this build runs on, for the few rules that differ by system but are otherwise plain code:
// branches on these compile on every system, so both sides stay built and checked.

#include <string_view>

namespace vd::platform {

#ifdef _WIN32
inline constexpr bool k_windows = true;
#else
inline constexpr bool k_windows = false;
#endif

// "{system} {processor}" as a crash note names them.
inline constexpr std::string_view k_system_name =
#if defined(_WIN32)
    "windows"
#elif defined(__linux__)
    "linux"
#else
    "unknown"
#endif
    " "
#if defined(__x86_64__) || defined(_M_X64)
    "x86_64";
#elif defined(__aarch64__)
    "aarch64";
#else
    "unknown";
#endif

}  // namespace vd::platform
