/*
 * Tests the port claim and the knocks thread over real loopback sockets, and the retry pauses on a
 * manual clock, so five seconds of waiting cost no real time. Knocks are counted on the listener's
 * thread, so those tests poll for the expected count instead of reading it at once.
 */
#include "instance/single_instance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/fake/fake_os.h"

namespace vd::instance {
namespace {

using namespace std::chrono_literals;

// A free port for one test: bind to any, note it, let it go.
std::uint16_t free_port() {
    auto listener = platform::listen_on_loopback(0);
    EXPECT_TRUE(listener);
    return platform::bound_port(*listener);
}

// Polls every 5 ms for about 10 s (2000 tries), then checks once more after the last sleep. It
// returns as soon as the condition holds, so only a failing test takes the full time.
bool wait_for(const std::function<bool()>& done) {
    for (int i = 0; i < 2000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return done();
}

TEST(SingleInstance, KnockPortCanBeMovedForTests) {
    // Only "40001" is a usable port; unset, zero, too large, negative and non-numeric values must
    // all give the default.
    const std::pair<std::optional<std::string>, std::uint16_t> cases[] = {
        {std::nullopt, 47311}, {"40001", 40001}, {"0", 47311}, {"65536", 47311}, {"-5", 47311}, {"x", 47311},
    };
    for (const auto& [value, want] : cases) {
        platform::FakeOs os;
        os.set_env("VELODECK_KNOCK_PORT", value);
        EXPECT_EQ(knock_port(os), want) << value.value_or("(unset)");
    }
}

TEST(SingleInstance, SecondStartKnocksAndTheFirstComesForward) {
    const std::uint16_t port = free_port();
    InstanceClaim first = knock_or_listen(port);
    ASSERT_EQ(first.role, InstanceRole::Listening);
    std::atomic<int> knocks{0};
    auto listener = KnockListener::start(std::move(first.listener), [&] { ++knocks; });
    ASSERT_TRUE(listener);

    EXPECT_EQ(knock_or_listen(port).role, InstanceRole::Knocked);
    EXPECT_TRUE(wait_for([&] { return knocks == 1; }));

    // A client that says nothing counts too, and every knock comes forward again.
    for (int i = 0; i < 3; ++i)
        (void)platform::connect_to_loopback(port);
    // One knock from the second start plus three silent connections make 4.
    EXPECT_TRUE(wait_for([&] { return knocks == 4; }));

    // Once the window is going away nothing reaches it, though knocks are still taken.
    (*listener)->silence();
    EXPECT_EQ(knock_or_listen(port).role, InstanceRole::Knocked);
    // A call that must not happen cannot be polled for, so the pause gives the listener's thread
    // time to take the knock before the count is checked.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(knocks, 4);
}

TEST(SingleInstance, AStrangerHoldingThePortHearsTheKnock) {
    auto stranger = platform::listen_on_loopback(0);
    ASSERT_TRUE(stranger);
    const std::uint16_t port = platform::bound_port(*stranger);
    // This works on one thread because the system completes a loopback connection for a listening
    // socket before anyone accepts it; the text waits in the connection until it is read below.
    EXPECT_EQ(knock_or_listen(port).role, InstanceRole::Knocked);
    auto connection = platform::accept_connection(*stranger);
    ASSERT_TRUE(connection);
    std::string heard;
    // The text may arrive in pieces, so they are joined until an empty part or an error ends the
    // loop.
    while (auto part = platform::receive_some(*connection, 64)) {
        if (part->empty()) break;
        heard += *part;
    }
    EXPECT_EQ(heard, "come forward\n");
}

TEST(SingleInstance, AfterAnUpdateWaitsForThePortThenKnocks) {
    auto old_launcher = platform::listen_on_loopback(0);
    ASSERT_TRUE(old_launcher);
    ManualClock clock;
    InstanceClaim claim = claim_after_update(platform::bound_port(*old_launcher), clock);
    EXPECT_EQ(claim.role, InstanceRole::Knocked);
    // All 50 binds fail while `old_launcher` holds the port, and each is followed by 100 ms: 5 s
    // in all. The final knock adds no pause.
    EXPECT_EQ(clock.slept(), 5s);

    ManualClock quick;
    EXPECT_EQ(claim_after_update(free_port(), quick).role, InstanceRole::Listening);
    EXPECT_EQ(quick.slept(), 0s);
}

TEST(SingleInstance, AFailingAcceptPausesBeforeTheNextTry) {
    ManualClock clock;
    std::atomic<bool> stopping{false};
    int attempts = 0;
    answer_knocks(
        [&]() -> Result<platform::LoopbackSocket> {
            // The flag is raised inside the fifth accept, so the loop returns before pausing for
            // it: five attempts but four pauses, 400 ms.
            if (++attempts == 5) stopping = true;
            return fail("Too many open files");
        },
        [] { FAIL() << "no connection came"; }, stopping, clock);
    EXPECT_EQ(attempts, 5);
    EXPECT_EQ(clock.slept(), 4 * k_accept_retry_pause);
}

}  // namespace
}  // namespace vd::instance
