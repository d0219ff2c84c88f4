#pragma once

// The running executable's path, taken at start-up before anything can rename it, and whether the window
// was closed to restart into a new build. Shared by the entry and the self-update.

#include <atomic>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace vd::update {

// Takes the path once (none when the system cannot tell).
void remember_own_executable(const platform::Os& os);
const std::optional<std::string>& own_executable_path();
std::atomic<bool>& restart_requested();

}  // namespace vd::update
