#include <gtest/gtest.h>

#include "platform/platform.h"

namespace vd::platform {
namespace {

TEST(LinuxSockets, AGonePeerIsAnErrorNotASignal) {
    auto listener = listen_on_loopback(0);
    ASSERT_TRUE(listener) << listener.error().text;
    const std::uint16_t port = bound_port(*listener);
    auto client = connect_to_loopback(port);
    ASSERT_TRUE(client) << client.error().text;
    auto server = accept_connection(*listener);
    ASSERT_TRUE(server);
    client->close();
    // Sending to a closed peer fails instead of killing the process with SIGPIPE.
    Result<void> sent;
    for (int i = 0; i < 20 && sent; ++i)
        sent = send_all(*server, std::string(65536, 'x'));
    EXPECT_FALSE(sent);
}

}  // namespace
}  // namespace vd::platform
