/*
 * Checks how a version is cut out of a program's bytes, and that this program's own marker yields
 * its library's version.
 */
#include "lib/version_marker.h"

#include <gtest/gtest.h>

namespace vd::memlink {
namespace {

TEST(BridgeMarker, OnlyTheFirstMarkerCounts) {
    const std::string m = "MEMLINK-VERSION=";
    // The \xff case gives nothing although a good marker follows, since the search stops at the
    // first one; the lone \xc3 fails because the text ends before its second byte.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"MZ\x90" + m + "0.7.0;rest", "0.7.0"},
        {m + ";", ""},
        {m + " 0.7.0 beta;", " 0.7.0 beta"},
        {m + "0.7.0", std::nullopt},
        {m + "0.\xff;" + m + "0.7.0;", std::nullopt},
        {m + "0.\xc3\xa9;", "0.\xc3\xa9"},
        {m + "0.\xc3;", std::nullopt},
        {m + "0.6.0;" + m + "0.7.0;", "0.6.0"},
        {"MEMLINK-VERSION", std::nullopt},
        {"memlink-version=0.7.0;", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [bytes, want] : cases)
        EXPECT_EQ(bridge_version_from_bytes(bytes), want) << bytes;
}

TEST(BridgeMarker, ThisProgramCarriesItsLibraryVersion) {
    EXPECT_EQ(bridge_marker(), "MEMLINK-VERSION=0.7.0;");
    EXPECT_EQ(bridge_version_from_bytes(bridge_marker()), expected_bridge_version);
}

}  // namespace
}  // namespace vd::memlink
