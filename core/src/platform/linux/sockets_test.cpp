#include <gtest/gtest.h>

#include <thread>

#include "platform/platform.h"

namespace vd::platform {
namespace {

TEST(LoopbackSockets, ListenConnectSendAndReceive) {
    auto listener = listen_on_loopback(0);
    ASSERT_TRUE(listener) << listener.error().text;
    const std::uint16_t port = bound_port(*listener);
    ASSERT_NE(port, 0);
    EXPECT_FALSE(listen_on_loopback(port)) << "a live listener must keep its port";

    auto client = connect_to_loopback(port);
    ASSERT_TRUE(client) << client.error().text;
    auto server = accept_connection(*listener);
    ASSERT_TRUE(server);
    ASSERT_TRUE(send_all(*client, "hello"));
    client->close();
    std::string got;
    for (;;) {
        auto part = receive_some(*server, 3);
        ASSERT_TRUE(part);
        if (part->empty()) break;
        got += *part;
    }
    EXPECT_EQ(got, "hello");
    // The peer is gone: sending fails instead of killing the process with a signal.
    Result<void> sent;
    for (int i = 0; i < 20 && sent; ++i)
        sent = send_all(*server, std::string(65536, 'x'));
    EXPECT_FALSE(sent);
}

TEST(LoopbackSockets, ConnectToAClosedPortFails) {
    std::uint16_t port;
    {
        auto listener = listen_on_loopback(0);
        ASSERT_TRUE(listener);
        port = bound_port(*listener);
    }
    EXPECT_EQ(connect_to_loopback(port).error().text, "Connection refused");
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
