#include "update/install.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/fake/temp_folder.h"
#include "platform/platform.h"

namespace vd::update {
namespace {

TEST(InterruptedUpdate, TheNextStartRemovesWhatTheKillLeftAndKeepsBothBuilds) {
    platform::TempFolder temp;
    const std::string launcher = temp.write("velodeck.exe", "the launcher");
    temp.write("velodeck.previous", "the build before");
    temp.write("velodeck.downloading", "half a build");
    temp.write("velodeck.previous.part", "half a copy");
    remove_interrupted_update(launcher);
    const auto entries = platform::list_folder(temp.path());
    ASSERT_TRUE(entries);
    std::vector<std::string> names;
    for (const platform::FolderEntry& e : *entries)
        names.push_back(e.name);
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{"velodeck.exe", "velodeck.previous"}));
    remove_interrupted_update(std::nullopt);
}

TEST(Addresses, HostAndFilesBeside) {
    EXPECT_EQ(address_host("https://velodeck.app/download/velodeck.json"), "velodeck.app");
    EXPECT_EQ(address_host("http://127.0.0.1:8080/m"), "127.0.0.1");
    EXPECT_EQ(address_host("http://user@host:1?q"), "host");
    EXPECT_EQ(address_host("http://[::1]:80/"), "[::1]");

    EXPECT_EQ(with_extension("/opt/vd/velodeck", "previous"), "/opt/vd/velodeck.previous");
    EXPECT_EQ(with_extension("/opt/vd/velodeck.exe", "previous"), "/opt/vd/velodeck.previous");
    EXPECT_EQ(with_extension("/opt/v.d/velodeck", "downloading"), "/opt/v.d/velodeck.downloading");
}

TEST(Checksum, CaseAndSurroundingSpaceDoNotMatter) {
    const std::string digest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    std::string upper = digest;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(checksum_matches(digest, digest));
    EXPECT_TRUE(checksum_matches(upper, digest));
    EXPECT_TRUE(checksum_matches(" " + digest + "\n", digest));
    EXPECT_FALSE(checksum_matches(digest.substr(1), digest));
    EXPECT_FALSE(checksum_matches(digest + "0", digest));
    EXPECT_FALSE(checksum_matches("", digest));
}

}  // namespace
}  // namespace vd::update
