#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "platform/platform.h"

namespace vd::platform {
namespace {

// Work on this thread shows in its processor time (a clock that stood still would make every frame of the
// launcher's log look free).
TEST(ThreadProcessorTime, GrowsWithThisThreadsWork) {
    const std::chrono::nanoseconds before = thread_processor_time();
    volatile std::uint64_t sum = 0;
    std::chrono::nanoseconds after = before;
    for (std::uint64_t round = 0; round < 200'000 && after <= before; ++round) {
        for (std::uint64_t i = 0; i < 100'000; ++i)
            sum = sum + i * round;
        after = thread_processor_time();
    }
    EXPECT_GT(after, before);
}

}  // namespace
}  // namespace vd::platform
