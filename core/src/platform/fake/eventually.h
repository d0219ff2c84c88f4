#pragma once

// Waiting in a test for what another thread or program does. A loaded machine may take seconds over what
// an idle one does at once, so the limit is one that only a hang reaches; the test still ends as soon as
// the awaited thing is there.

#include <chrono>
#include <thread>

namespace vd::platform {

inline constexpr std::chrono::seconds k_hang_limit{60};

// Asks `done` every few milliseconds until it holds (true) or `limit` has passed without it (false).
template <class F>
bool eventually(F&& done, std::chrono::steady_clock::duration limit = k_hang_limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace vd::platform
