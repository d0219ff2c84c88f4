#include <windows.h>

#include <algorithm>
#include <thread>

#include "platform/platform.h"

namespace vd::platform {

// The system's heap keeps no heap per thread and returns large free blocks itself.
void prefer_a_lean_heap() {}
void give_back_free_memory() {}

// Windows keeps no load average to read at once.
std::size_t free_cores() {
    return std::max(1u, std::thread::hardware_concurrency());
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
