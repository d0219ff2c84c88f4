#include <windows.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <thread>

#include "platform/platform.h"

namespace vd::platform {

// The system's heap keeps no heap per thread and returns large free blocks itself.
void prefer_a_lean_heap() {}
void give_back_free_memory() {}

std::size_t usable_cores() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0)
        return std::max(1u, std::thread::hardware_concurrency());
    return static_cast<std::size_t>(std::popcount(static_cast<std::uint64_t>(process)));
}

// Windows keeps no load average to read at once.
std::size_t free_cores() {
    return usable_cores();
}

std::chrono::nanoseconds thread_processor_time() {
    FILETIME created{}, ended{}, kernel{}, user{};
    if (!GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user)) return {};
    const auto ticks = [](const FILETIME& t) {  // hundreds of nanoseconds
        return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return std::chrono::nanoseconds((ticks(kernel) + ticks(user)) * 100);
}

}  // namespace vd::platform
