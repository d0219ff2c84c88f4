#include "base/thread.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "platform/fault_stack.h"
#include "platform/platform.h"

namespace vd {

void name_this_thread(std::string_view name) {
    platform::set_thread_name(name);
    // Every worker names itself as it starts: the moment to give it room to note a fault in.
    platform::keep_room_for_faults();
}

namespace {

std::atomic<WorkerFailureHook> g_worker_failure_hook{nullptr};

}  // namespace

void set_worker_failure_hook(WorkerFailureHook hook) {
    g_worker_failure_hook.store(hook);
}

void report_worker_failure(std::string_view thread_name, std::exception_ptr failure,
                           const std::source_location& started_at) {
    if (auto hook = g_worker_failure_hook.load()) {
        hook(thread_name, failure, started_at);
        return;
    }
    std::string what = "(not an exception)";
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    std::fprintf(stderr, "the %.*s thread stopped unexpectedly: %s\n", static_cast<int>(thread_name.size()),
                 thread_name.data(), what.c_str());
}

void WorkerRoll::count_in(WorkerDuty duty) {
    std::lock_guard lock(mutex_);
    ++(duty == WorkerDuty::Writes ? writers_ : readers_);
}

void WorkerRoll::count_out(WorkerDuty duty) {
    // Told under the lock: a roll that `end` found empty may be destroyed as soon as the lock is free.
    std::lock_guard lock(mutex_);
    --(duty == WorkerDuty::Writes ? writers_ : readers_);
    changed_.notify_all();
}

int WorkerRoll::running() const {
    std::lock_guard lock(mutex_);
    return readers_ + writers_;
}

bool WorkerRoll::end(std::chrono::milliseconds others, std::chrono::milliseconds writers) {
    leaving_.store(true, std::memory_order_relaxed);
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    if (changed_.wait_until(lock, start + others, [&] { return readers_ + writers_ == 0; })) return true;
    changed_.wait_until(lock, start + std::max(others, writers), [&] { return writers_ == 0; });
    return readers_ + writers_ == 0;
}

WorkerRoll& program_workers() {
    static WorkerRoll* const roll = new WorkerRoll;
    return *roll;
}

}  // namespace vd
