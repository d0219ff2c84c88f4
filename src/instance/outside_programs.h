#pragma once

// Acting on the world outside the window: asking a program to close, showing a folder, opening a web
// page. Each is one call on the caller's thread with a one-line text to show when it fails.

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/platform.h"

namespace vd::instance {

// Asks the process to close (it is not killed). Success means the request was delivered; the program is
// not waited for, so the window never stalls on one that takes its time to save and go.
Result<void> close_program_and_wait(platform::Os& os, std::uint32_t pid);

// Asks a program the launcher started to close, but only while the machine still shows that process id
// running a program of that file name: once a program has ended its id may be given to another one,
// which must not be asked. A program that is gone counts as closed.
Result<void> close_started_program(platform::Os& os, std::uint32_t pid, std::string_view program_path);

// Shows a folder in the desktop's file browser. For a file, the folder holding it is shown: the file is
// never opened or run from here.
Result<void> open_folder(platform::Os& os, std::string_view path);

// Opens an https:// address in the browser; nothing else is opened.
Result<void> open_web_page(platform::Os& os, std::string_view address);

inline constexpr std::string_view k_steam_flatpak = "com.valvesoftware.Steam";

// The ways Steam is asked to show itself, to be tried in order: through the shell's "start" on Windows;
// elsewhere the steam command, then the Flatpak build when it is installed, then whatever the desktop
// opens steam:// addresses with.
std::vector<platform::StartRequest> steam_start_requests(const platform::Os& os, bool windows);

// Starts Steam without waiting for it, the first way that starts; when none does, one line of what was
// tried.
Result<void> start_steam(platform::Os& os);

}  // namespace vd::instance
