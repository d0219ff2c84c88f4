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

}  // namespace vd::platform
