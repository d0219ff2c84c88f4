#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "base/channel.h"
#include "base/clock.h"
#include "base/thread.h"

namespace vd {
namespace {

using namespace std::chrono_literals;

TEST(Clock, ManualClockMovesOnlyWhenTold) {
    ManualClock clock;
    Clock& c = clock;
    auto t0 = c.now();
    EXPECT_EQ(c.now(), t0);
    c.sleep_for(3s);
    clock.advance(500ms);
    clock.advance(-1s);  // never backwards
    EXPECT_EQ(c.now() - t0, 3500ms);
    EXPECT_EQ(clock.slept(), 3s);
}

TEST(Clock, RealClockIsMonotonic) {
    auto a = real_clock().now();
    real_clock().sleep_for(1ms);
    EXPECT_GE(real_clock().now() - a, 1ms);
}

TEST(NamedThread, RunsTheWorkAndJoins) {
    auto [tx, rx] = channel<int>();
    {
        auto thread = start_named_thread("scan-content", [tx = std::move(tx)] { tx.send(42); });
        ASSERT_TRUE(thread.has_value());
    }
    EXPECT_EQ(rx.try_receive(), 42);
    EXPECT_EQ(rx.try_receive().error(), NoMessage::Closed);
}

}  // namespace
}  // namespace vd
