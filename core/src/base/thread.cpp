#include "base/thread.h"

#include <atomic>
#include <cstdio>

#include "platform/platform.h"

namespace vd {

void name_this_thread(std::string_view name) {
    platform::set_thread_name(name);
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

}  // namespace vd
