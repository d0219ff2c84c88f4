/*
 * Tests the file side of an update: the names used beside the launcher, the clean-up after a kill,
 * and the checksum comparison. The kill is played by throwing out of the real swap in a temporary
 * folder, so the leftovers are the ones the swap itself makes. The remaining tests are plain calls
 * on text.
 */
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

std::vector<std::string> names_in(const platform::TempFolder& folder) {
    const std::vector<platform::FolderEntry> entries = platform::list_folder(folder.path()).value();
    std::vector<std::string> names;
    for (const platform::FolderEntry& e : entries)
        names.push_back(e.name);
    // Sorted so the comparison does not hang on the order in which the system lists a folder.
    std::ranges::sort(names);
    return names;
}

TEST(InterruptedUpdate, TheNextStartRemovesWhatTheKillLeftAndKeepsBothBuilds) {
    platform::TempFolder temp;
    const std::string launcher = temp.write("velodeck.exe", "the launcher");
    temp.write("velodeck.previous", "the build before");
    // The update's own swap, killed once the download is written and the old build's second name begun.
    struct Killed {};
    const platform::ExecutableSwap swap = launcher_swap(launcher, [](int step) {
        // Throwing from the callback leaves the swap at once, with its second file change done and
        // the later ones not.
        if (step == 2) throw Killed{};
    });
    EXPECT_THROW((void)platform::swap_in_executable(swap, "the new build"), Killed);
    // The four are the launcher, its `previous`, the download and the half-made copy.
    ASSERT_EQ(names_in(temp).size(), 4u) << "the kill left the download and the half-made copy";

    remove_interrupted_update(launcher);
    EXPECT_EQ(names_in(temp), (std::vector<std::string>{"velodeck.exe", "velodeck.previous"}));
    EXPECT_EQ(platform::read_file(launcher).value(), "the launcher");
    // With no known launcher path the call returns without touching a file.
    remove_interrupted_update(std::nullopt);
}

TEST(Addresses, HostAndFilesBeside) {
    EXPECT_EQ(address_host("https://velodeck.app/download/velodeck.json"), "velodeck.app");
    EXPECT_EQ(address_host("http://127.0.0.1:8080/m"), "127.0.0.1");
    // User name, port and query are cut off, while an IPv6 host keeps its brackets.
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
    // One digit short here and one too many below: neither a prefix nor a longer text passes.
    EXPECT_FALSE(checksum_matches(digest.substr(1), digest));
    EXPECT_FALSE(checksum_matches(digest + "0", digest));
    EXPECT_FALSE(checksum_matches("", digest));
}

}  // namespace
}  // namespace vd::update
