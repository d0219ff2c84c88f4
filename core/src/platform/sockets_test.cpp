#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/platform.h"

namespace vd::platform {
namespace {

// The single-instance knock relies on these on every system: a live listener keeps its port, a knock
// arrives whole, and a thread waiting for a connection can be woken to stop.

TEST(LoopbackSockets, ListenConnectSendAndReceive) {
    auto listener = listen_on_loopback(0);
    ASSERT_TRUE(listener) << listener.error().text;
    const std::uint16_t port = bound_port(*listener);
    ASSERT_NE(port, 0);
    EXPECT_FALSE(listen_on_loopback(port)) << "a live listener must keep its port";

    auto client = connect_to_loopback(port);
    ASSERT_TRUE(client) << client.error().text;
    auto server = accept_connection(*listener);
    ASSERT_TRUE(server) << server.error().text;
    ASSERT_TRUE(send_all(*client, "come forward\n"));
    client->close();
    std::string got;
    for (;;) {
        auto part = receive_some(*server, 5);
        ASSERT_TRUE(part) << part.error().text;
        if (part->empty()) break;
        got += *part;
    }
    EXPECT_EQ(got, "come forward\n");
}

TEST(LoopbackSockets, ConnectToAClosedPortFails) {
    std::uint16_t port;
    {
        auto listener = listen_on_loopback(0);
        ASSERT_TRUE(listener);
        port = bound_port(*listener);
    }
    EXPECT_FALSE(connect_to_loopback(port));
}

TEST(LoopbackSockets, StopAcceptingWakesTheWaitingThread) {
    auto listener = listen_on_loopback(0);
    ASSERT_TRUE(listener);
    std::thread waiter([&] { EXPECT_FALSE(accept_connection(*listener)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop_accepting(*listener);
    waiter.join();
    EXPECT_FALSE(accept_connection(*listener));
}

}  // namespace
}  // namespace vd::platform
