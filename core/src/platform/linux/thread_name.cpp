/*
 * Names the calling thread, shortening the name to what Linux accepts.
 */
#include <pthread.h>

#include <algorithm>
#include <string>

#include "platform/platform.h"

namespace vd::platform {

void set_thread_name(std::string_view name) {
    constexpr std::size_t k_limit = 15;  // the kernel's 16 bytes include the terminating zero
    std::size_t n = std::min(name.size(), k_limit);
    if (n < name.size()) {
        // name[n] is the first byte dropped; while it continues a character, the cut moves back to
        // where that character starts.
        while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
            --n;
    }
    std::string cut(name.substr(0, n));
    pthread_setname_np(pthread_self(), cut.c_str());
}

}  // namespace vd::platform
