/*
 * Exercises the clocks, the named threads and the worker roll with real threads and short real
 * sleeps. Workers report back through channels, an atomic or two globals, and a test reads these
 * only after the worker was joined or waited for. The test that installs a failure hook takes it
 * out again before it checks what the hook recorded.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>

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
    // The manual clock counts the sleep as passed time: 3 s slept plus 500 ms advanced make 3500
    // ms, and the step of -1 s adds nothing. slept() totals the sleeps alone.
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

TEST(Clock, AStopEndsARealSleepWhetherItCameBeforeOrDuringIt) {
    std::stop_source before;
    before.request_stop();
    EXPECT_FALSE(real_clock().sleep_for(1h, before.get_token()));
    EXPECT_TRUE(real_clock().sleep_for(1ms, std::stop_source().get_token()));
    // Many short races between the sleep starting and the stop: none may be missed.
    for (int i = 0; i < 200; ++i) {
        std::stop_source during;
        // The jthread's own stop source is not `during`, so only the request below can end the
        // sleep. A missed request would hang the round for an hour instead of failing it.
        std::jthread sleeper([&] { EXPECT_FALSE(real_clock().sleep_for(1h, during.get_token())); });
        during.request_stop();
    }
}

TEST(NamedThread, RunsTheWorkAndJoins) {
    auto [tx, rx] = channel<int>();
    {
        auto thread = start_named_thread("scan-content", [tx = std::move(tx)] { tx.send(42); });
        ASSERT_TRUE(thread.has_value());
    }
    EXPECT_EQ(rx.try_receive(), 42);
    // Closed comes only after the message sent before the sender went has been taken.
    EXPECT_EQ(rx.try_receive().error(), NoMessage::Closed);
}

// Plain globals without a lock: the test reads them after join(), which puts the worker's writes
// before the reads.
std::string g_failed_thread;
std::string g_failure_where;

TEST(NamedThread, AFailingWorkerEndsAloneAndItsChannelCloses) {
    set_worker_failure_hook([](std::string_view name, std::exception_ptr, const std::source_location& where) {
        g_failed_thread = name;
        g_failure_where = std::string(where.file_name()) + ":" + std::to_string(where.line());
    });
    auto [tx, rx] = channel<int>();
    auto work = [tx = std::move(tx)] { throw std::runtime_error("boom"); };
    // The place expected is that of the start call, not of the throw, so this line must stay
    // directly above it.
    const int line = __LINE__ + 1;
    auto thread = start_named_thread("scan-content", std::move(work));
    ASSERT_TRUE(thread.has_value());
    thread->join();
    set_worker_failure_hook(nullptr);
    EXPECT_EQ(rx.try_receive().error(), NoMessage::Closed);
    EXPECT_EQ(g_failed_thread, "scan-content");
    EXPECT_EQ(g_failure_where, std::string(__FILE__) + ":" + std::to_string(line));
}

TEST(WorkerRoll, EndAsksEveryWorkerToStopAndWaitsLongerForWriters) {
    WorkerRoll roll;
    auto held = std::make_shared<int>(1);
    std::weak_ptr<int> watch = held;
    // `held` moves into the work, so `watch` expires only once the work itself is destroyed.
    ASSERT_TRUE(roll.start("reads", WorkerDuty::Reads, [&roll, held = std::move(held)] {
        while (!roll.leaving())
            std::this_thread::sleep_for(1ms);
    }));
    // A write that still needs a moment after it was asked to stop: waited for past the others' grace.
    // It ends only after the reader, however slowly a busy machine lets that one see the request.
    std::atomic<bool> written{false};
    ASSERT_TRUE(roll.start("writes", WorkerDuty::Writes, [&] {
        // Waiting until it runs alone and then 100 ms more takes the writer past the 10 ms grace,
        // so end() can return true only by giving it the longer one.
        while (!roll.leaving() || roll.running() > 1)
            std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(100ms);
        written = true;
    }));
    EXPECT_EQ(roll.running(), 2);
    EXPECT_TRUE(roll.end(10ms, 60s));
    EXPECT_TRUE(written);
    EXPECT_EQ(roll.running(), 0);
    EXPECT_TRUE(watch.expired()) << "what a worker captured is gone before it counts as ended";
}

TEST(WorkerRoll, EndSaysWhenAWorkerIsStillRunning) {
    WorkerRoll roll;
    std::atomic<bool> release{false};
    ASSERT_TRUE(roll.start("stuck", WorkerDuty::Reads, [&] {
        while (!release)
            std::this_thread::sleep_for(1ms);
    }));
    EXPECT_FALSE(roll.end(20ms, 20ms));
    EXPECT_EQ(roll.running(), 1);
    // The worker reads `release` on this test's stack by reference, so the second end() must see
    // it finished before the test returns.
    release = true;
    EXPECT_TRUE(roll.end(60s, 60s));
}

}  // namespace
}  // namespace vd
