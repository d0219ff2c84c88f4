#pragma once

// Worker threads carry names (lower case with hyphens) so they can be told apart in a debugger and in
// the system's process tools. Linux keeps at most 15 bytes of a name; longer ones are cut there.

#include <exception>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "base/result.h"

namespace vd {

// Names the calling thread.
void name_this_thread(std::string_view name);

// Starts `work` on a new thread named `name`. The thread joins when the returned object is destroyed
// unless it is detached. Failing to start (no resources) is an error value, not an exception.
template <class F>
Result<std::jthread> start_named_thread(std::string_view name, F&& work) {
    try {
        return std::jthread([name = std::string(name), work = std::forward<F>(work)]() mutable {
            name_this_thread(name);
            work();
        });
    } catch (const std::system_error& e) {
        return fail("could not start the " + std::string(name) + " thread: " + e.what());
    }
}

}  // namespace vd
