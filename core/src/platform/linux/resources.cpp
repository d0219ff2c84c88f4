#include <malloc.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/platform.h"

namespace vd::platform {

void prefer_a_lean_heap() {
    // Otherwise every thread that allocates may get a heap of its own (up to eight per core).
    mallopt(M_ARENA_MAX, 2);
    // Fixed, not raised as large blocks come and go: past the first large block freed the C library would
    // take every later one (a server list's answer, a picture's pixels) from a heap, where what it leaves
    // stays, and let a heap keep up to twice that free at its end, which trimming does not reach in the
    // heaps of other threads. Blocks from a megabyte go back to the system as they are freed.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    mallopt(M_TRIM_THRESHOLD, 2 << 20);
}

void give_back_free_memory() {
    malloc_trim(0);
}

std::size_t usable_cores() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const long cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0
                           ? CPU_COUNT(&allowed)
                           : static_cast<long>(std::thread::hardware_concurrency());
    return static_cast<std::size_t>(std::max(1L, cores));
}

std::size_t free_cores() {
    const auto cores = static_cast<long>(usable_cores());
    // "0.52 0.58 0.59 3/711 12345": first, the minute's average of tasks running or waiting to run.
    const auto load = read_file("/proc/loadavg", 256);
    const double busy = load ? std::strtod(load->c_str(), nullptr) : 0.0;
    const long taken = std::isfinite(busy) ? std::lround(std::clamp(busy, 0.0, 1e6)) : 0;
    return static_cast<std::size_t>(std::max(1L, cores - taken));
}

std::chrono::nanoseconds thread_processor_time() {
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) return {};
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace vd::platform
