#pragma once

// The program's entry: what must exist before the window does, the window itself, and the restart after
// an installed update.

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/platform.h"

namespace vd::app {

inline constexpr std::string_view k_after_update_flag = "--after-update";
// The previous run's crash note (`instance::k_crash_note_name`), moved aside once the notice tells of it.
inline constexpr std::string_view k_seen_crash_note_name = "velodeck-crash.seen.txt";

// True when any argument, the program's own path included, is exactly the after-update flag.
bool after_update_requested(std::span<char* const> args);

// Moves the previous run's crash note (a plain file, not a folder or a link) in `data_folder` to its
// "seen" name, replacing an older one. The new path, or none when there was nothing to move or the move
// failed.
std::optional<std::string> take_crash_note(std::string_view data_folder);

// Starts the executable again with the after-update flag, without waiting for it.
Result<void> restart_after_update(platform::Os& os, const std::optional<std::string>& executable);

// As the program leaves, every worker is asked to stop (a network request ends at its next wait) and
// waited for: all of them up to `k_workers_grace`, those that write to disk up to `k_writers_grace`. True
// when none is left running.
inline constexpr std::chrono::milliseconds k_workers_grace{2'000};
inline constexpr std::chrono::milliseconds k_writers_grace{10'000};
bool end_workers();

// The whole program; gives the process's exit status.
int run_launcher(std::span<char* const> args);

}  // namespace vd::app
