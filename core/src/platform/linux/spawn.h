#pragma once

// Starting other programs with fork and exec: never through a shell, so no argument is ever read as
// shell syntax.

#include <cstddef>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace vd::platform::posix {

// Starts the program in a session of its own with its standard streams on /dev/null, and does not wait.
// A thread collects its exit, so it never lingers as a zombie however long the launcher runs. Fails with
// the system's text when the program cannot be started, including a missing program or working folder.
Result<std::uint32_t> spawn_detached(const StartRequest& request);

struct Captured {
    int exit_code = -1;  // -1: ended by a signal
    std::string output;  // standard output, cut at the limit
};

// Runs the program, reads its standard output (at most `limit` bytes are kept) and waits for it.
Result<Captured> run_and_capture(const StartRequest& request, std::size_t limit);

// The full path of a program name, searched along $PATH when it holds no "/".
std::optional<std::string> find_program(const std::string& program);

}  // namespace vd::platform::posix
