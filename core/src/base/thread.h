#pragma once

// Worker threads carry names (lower case with hyphens) so they can be told apart in a debugger and in
// the system's process tools. Linux keeps at most 15 bytes of a name; longer ones are cut there.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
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

// ---- Workers and the program's end ------------------------------------------------------------------

// What a worker may leave half-done if it is cut off: only one that writes to disk is waited for long.
enum class WorkerDuty : std::uint8_t { Reads, Writes };

// The detached workers of a program, counted, so that the program can ask them to stop as it leaves and
// wait for them a bounded time. A worker looks at `leaving()` between steps of long work; network
// requests do so by themselves.
class WorkerRoll {
  public:
    // Starts `work` on a detached thread named `name`, counted until `work` and everything it captured
    // are gone.
    template <class F>
    Result<void> start(std::string_view name, WorkerDuty duty, F&& work,
                       std::source_location where = std::source_location::current()) {
        count_in(duty);
        auto thread = start_named_thread(
            name,
            [this, duty, work = std::optional<std::decay_t<F>>(std::forward<F>(work))]() mutable {
                struct Done {
                    WorkerRoll& roll;
                    WorkerDuty duty;
                    std::optional<std::decay_t<F>>& work;
                    ~Done() {
                        work.reset();
                        roll.count_out(duty);
                    }
                } done{*this, duty, work};
                (*work)();
            },
            where);
        if (!thread) {
            count_out(duty);
            return std::unexpected(thread.error());
        }
        thread->detach();
        return {};
    }

    // True once `end` was called.
    bool leaving() const { return leaving_.load(std::memory_order_relaxed); }

    // Asks every worker to stop, then waits up to `others` for all of them and, past that, up to
    // `writers` (counted from the start) for those that write to disk. True when none is left running.
    bool end(std::chrono::milliseconds others, std::chrono::milliseconds writers);

    // How many are running now.
    int running() const;

  private:
    void count_in(WorkerDuty duty);
    void count_out(WorkerDuty duty);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int readers_ = 0;
    int writers_ = 0;
    std::atomic<bool> leaving_{false};
};

// The program's own roll. It is never destroyed, so a worker still running as the process ends finds it.
WorkerRoll& program_workers();

// Lets `value` go on a worker, so freeing a large structure does not hold up the caller; here when no
// worker can start.
template <class T>
void let_go_elsewhere(T value) {
    (void)program_workers().start("let-go", WorkerDuty::Reads, [gone = std::move(value)] {});
}

}  // namespace vd
