/*
 * Checks the channel's closing rules, its delivery order and its timed receive. Most tests run in
 * one thread and drop or replace an endpoint to change the channel's state; one uses several
 * producer threads. Senders count towards keeping the channel open, so a test that expects a close
 * must first let go of its own.
 */
#include "base/channel.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace vd {
namespace {

TEST(Channel, EmptyIsNotClosedUntilEverySenderIsGone) {
    auto [tx, rx] = channel<int>();
    auto copy = tx;
    EXPECT_EQ(rx.try_receive().error(), NoMessage::Empty);
    EXPECT_TRUE(copy.send(1));
    { Sender<int> gone = std::move(tx); }
    EXPECT_EQ(rx.try_receive(), 1);
    EXPECT_EQ(rx.try_receive().error(), NoMessage::Empty);  // one sender left
    EXPECT_TRUE(copy.send(2));
    copy = Sender<int>();
    // Messages sent before the close are still delivered, then the channel reports closed.
    EXPECT_EQ(rx.try_receive(), 2);
    EXPECT_EQ(rx.try_receive().error(), NoMessage::Closed);
    EXPECT_EQ(rx.receive(), std::nullopt);
}

TEST(Channel, SendFailsOnceTheReceiverIsGone) {
    auto [tx, rx] = channel<std::string>();
    EXPECT_TRUE(tx.receiver_alive());
    rx = Receiver<std::string>();  // replacing the receiver drops the old one
    EXPECT_FALSE(tx.send("late"));
    EXPECT_FALSE(tx.receiver_alive());
    EXPECT_FALSE(Sender<int>().send(1));
}

TEST(Channel, DefaultReceiverIsClosedAndEmpty) {
    Receiver<int> rx;
    EXPECT_EQ(rx.try_receive().error(), NoMessage::Closed);
    EXPECT_EQ(rx.receive(), std::nullopt);
    // Returns at once despite the five seconds, because a receiver without shared state has
    // nothing to wait on.
    EXPECT_EQ(rx.receive_for(std::chrono::seconds(5)).error(), NoMessage::Closed);
}

TEST(Channel, ManyProducersDeliverEverythingInEachSendersOrder) {
    auto [tx, rx] = channel<std::pair<int, int>>();
    constexpr int k_threads = 4, k_each = 2000;
    std::vector<std::jthread> threads;
    for (int t = 0; t < k_threads; ++t)
        threads.emplace_back([t, tx = tx] {
            for (int i = 0; i < k_each; ++i)
                tx.send({t, i});
        });
    // Without dropping this original sender the channel would never close, and the loop below
    // would wait forever after the last message.
    tx = Sender<std::pair<int, int>>();
    std::vector<int> next(k_threads, 0);
    int total = 0;
    while (auto m = rx.receive()) {
        // Messages from different threads may interleave, so order is checked with one counter per
        // sender.
        EXPECT_EQ(m->second, next[m->first]++);
        ++total;
    }
    EXPECT_EQ(total, k_threads * k_each);
}

TEST(Channel, ReceiveForTimesOutWhenEmpty) {
    auto [tx, rx] = channel<int>();
    // The sender is still alive, so the timeout reports Empty and not Closed.
    EXPECT_EQ(rx.receive_for(std::chrono::milliseconds(1)).error(), NoMessage::Empty);
}

}  // namespace
}  // namespace vd
