#pragma once

// Worker threads carry names (lower case with hyphens) so they can be told apart in a debugger and in
// the system's process tools. Linux keeps at most 15 bytes of a name; longer ones are cut there.

#include <exception>
#include <source_location>
#include <stop_token>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

#include "base/result.h"

namespace vd {

// Names the calling thread.
void name_this_thread(std::string_view name);

// A worker that fails unexpectedly (its body throws) ends there, and the rest of the program runs on:
// what it owned, its channel's sender included, is dropped, so its reader sees the channel end. The
// failure goes to the hook, which the launcher sets once at start-up before any thread exists (the
// crash note); without one it is written to standard error. `started_at` is where the thread was
// started, the best place the program can name.
using WorkerFailureHook = void (*)(std::string_view thread_name, std::exception_ptr failure,
                                   const std::source_location& started_at);
void set_worker_failure_hook(WorkerFailureHook hook);
void report_worker_failure(std::string_view thread_name, std::exception_ptr failure,
                           const std::source_location& started_at);

// Starts `work` on a new thread named `name`. The thread joins when the returned object is destroyed
// unless it is detached; a `work` that takes a std::stop_token is told when that destruction begins. Failing
// to start (no resources) is an error value, not an exception.
template <class F>
Result<std::jthread> start_named_thread(std::string_view name, F&& work,
                                        std::source_location where = std::source_location::current()) {
    try {
        return std::jthread(
            [name = std::string(name), work = std::forward<F>(work), where](std::stop_token stop) mutable {
                name_this_thread(name);
                try {
                    if constexpr (std::is_invocable_v<F&, std::stop_token>) {
                        work(std::move(stop));
                    } else {
                        work();
                    }
                } catch (...) {
                    report_worker_failure(name, std::current_exception(), where);
                }
            });
    } catch (const std::system_error& e) {
        return fail("could not start the " + std::string(name) + " thread: " + e.what());
    }
}

}  // namespace vd
