#include "net/address_rule.h"

#include <gtest/gtest.h>

#include <utility>

namespace vd::net {
namespace {

TEST(AddressRule, HttpsAnywhereHttpOnlyToThisMachine) {
    const std::pair<std::string_view, bool> cases[] = {
        {"https://example.org/download/velodeck.json", true},
        {"https://example.org", true},
        {"HTTPS://Example.org/", true},
        {"https://", false},
        {"ftp://example.org/file", false},
        {"", false},
        {"http://", false},
        {"https:/", false},
        {"http://localhost", false},
        {"http://localhost/", true},
        {"http://localhost:8080/m.json", true},
        {"http://LOCALHOST/", true},
        {"HTTP://LocalHost:8080", true},
        {"http://localhost./", true},
        {"http://localhost../", false},
        {"http://127.0.0.1", false},
        {"http://127.0.0.1:4000", true},
        {"http://127.0.0.1/build.exe", true},
        {"http://127.0.0.1.:4000/", true},
        {"http://[::1]:8080/", true},
        {"http://[::1]/", true},
        {"http://[::1%25lo]/", false},
        {"http://[::2]/", false},
        {"http://127.0.0.10/", false},
        {"http://localhost.example.org/", false},
        {"http://127.0.0.2:8080/", false},
        {"http://example.org/", false},
        // The host is what follows the user information, so none is taken at all.
        {"http://127.0.0.1:x@example.org/build.exe", false},
        {"http://localhost@example.org/", false},
        {"http://user:secret@localhost:80/", false},
        {"https://user@example.org/", false},
        // What a reader might take apart differently is refused rather than guessed at.
        {"http://127.0.0.1:80\\@example.org/", false},
        {"http://example.org\\.127.0.0.1/", false},
        {"http://127.0.0.1 @example.org/", false},
        {"http://127.0.0.1%2f@example.org/", false},
        {"http://127.0.0.1:99999/", false},
        {"http://127.0.0.1:/", false},
        // A "@" past the host is part of the path or query, not user information.
        {"http://localhost:8080/a@b", true},
        {"http://example.org?@127.0.0.1/", false},
        {"http://127.0.0.1#@example.org/", true},
    };
    for (const auto& [address, want] : cases)
        EXPECT_EQ(address_may_be_fetched(address), want) << address;
}

TEST(AddressRule, TakesTheAddressApart) {
    auto parsed = parse_web_address("HTTP://Example.ORG:8080/lobby.ashx/list?guid=1");
    ASSERT_TRUE(parsed);
    EXPECT_FALSE(parsed->https);
    EXPECT_EQ(parsed->host, "example.org");
    EXPECT_EQ(parsed->port, 8080);
    EXPECT_EQ(parsed->rest, "/lobby.ashx/list?guid=1");

    auto v6 = parse_web_address("https://[2001:DB8::1]/x");
    ASSERT_TRUE(v6);
    EXPECT_EQ(v6->host, "[2001:db8::1]");
    EXPECT_EQ(v6->port, std::nullopt);
}

}  // namespace
}  // namespace vd::net
