#include "net/address_rule.h"

#include <gtest/gtest.h>

#include <utility>

namespace vd::net {
namespace {

TEST(AddressRule, HttpsAnywhereHttpOnlyToThisMachine) {
    const std::pair<std::string_view, bool> cases[] = {
        {"https://", true},
        {"https://example.org/download/velodeck.json", true},
        {"HTTPS://example.org/", false},
        {"ftp://example.org/file", false},
        {"", false},
        {"http://", false},
        {"https:/", false},
        {"http://localhost", false},
        {"http://localhost/", true},
        {"http://localhost:8080/m.json", true},
        {"http://127.0.0.1", false},
        {"http://127.0.0.1:4000", true},
        {"http://127.0.0.1/build.exe", true},
        {"http://127.0.0.10/", false},
        {"http://localhost.example.org/", false},
        {"http://[::1]:8080/", false},
        {"http://LOCALHOST/", false},
        {"http://127.0.0.2:8080/", false},
        {"http://example.org/", false},
    };
    for (const auto& [address, want] : cases)
        EXPECT_EQ(address_may_be_fetched(address), want) << address;
}

}  // namespace
}  // namespace vd::net
