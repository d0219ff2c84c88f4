#include "updater/bridge.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"
#include "platform/paths.h"

namespace vd::updater {
namespace {

using platform::FakeOs;
using platform::TempFolder;

bool same_places(const std::vector<std::string>& got, const std::vector<std::string>& want) {
    if (got.size() != want.size()) return false;
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (!platform::paths_equal(got[i], want[i])) return false;
    }
    return true;
}

bool same_place(const std::optional<std::string>& got, const std::string& want) {
    return got && platform::paths_equal(*got, want);
}

class BridgeFind : public testing::Test {
  protected:
    void SetUp() override {
        os.set_own_executable(temp / "checkout/dist/velodeck.exe");
        os.set_working_folder(temp.make_folder("work"));
    }
    std::string place(std::string_view relative, std::string_view version_marker = "") {
        return temp.write(relative, "MZ\x90 padding " + std::string(version_marker) + " more");
    }
    // Every file and folder here a minute back, as on a machine where nothing changed lately.
    // Every place a minute old, so the memo trusts it. Where a folder's time cannot be set (Windows' C
    // library opens only files for that), the folders are left to age past the memo's second instead.
    std::filesystem::file_time_type settle() {
        const auto then = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1);
        bool folders_set = true;
        const auto set = [&](const std::filesystem::path& path) {
            std::error_code failed;
            std::filesystem::last_write_time(path, then, failed);
            if (failed && std::filesystem::is_directory(path))
                folders_set = false;
            else if (failed)
                ADD_FAILURE() << path << ": " << failed.message();
        };
        for (const auto& entry : std::filesystem::recursive_directory_iterator(temp.path()))
            set(entry.path());
        set(temp.path());
        if (!folders_set) std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        return then;
    }
    TempFolder temp;
    FakeOs os;
};

TEST_F(BridgeFind, CandidatesInTheirOrder) {
    const auto candidates = bridge_candidates(os);
    ASSERT_EQ(candidates.size(), 21u);
    const std::string dist = temp / "checkout/dist";
    EXPECT_PRED2(platform::paths_equal, candidates[0], platform::join(dist, "memlink.exe"));
    EXPECT_PRED2(platform::paths_equal, candidates[1],
                 platform::join(platform::join(dist, "Linux"), "memlink.exe"));
    EXPECT_PRED2(
        platform::paths_equal, candidates[2],
        platform::join(platform::join(platform::join(dist, "velodeck.exe"), "x86_64-pc-windows-gnu/release"),
                       "memlink.exe"));
    EXPECT_PRED2(platform::paths_equal, candidates[7],
                 temp / "checkout/dist/target/x86_64-pc-windows-gnu/release/memlink.exe");
    EXPECT_PRED2(platform::paths_equal, candidates[17],
                 temp / "target/x86_64-pc-windows-gnu/debug/memlink.exe");
    EXPECT_PRED2(platform::paths_equal, candidates[18], temp / "work/memlink.exe");
    EXPECT_PRED2(platform::paths_equal, candidates[20],
                 temp / "work/target/x86_64-pc-windows-gnu/debug/memlink.exe");

    FakeOs nowhere;
    nowhere.set_own_executable("");
    nowhere.set_working_folder("");
    EXPECT_TRUE(bridge_candidates(nowhere).empty());
}

TEST_F(BridgeFind, FilesOnlyEachPlaceOnceAndTheMarkedOneChosen) {
    EXPECT_TRUE(find_bridge_executables(os).empty());
    EXPECT_EQ(choose_installed_bridge(os, nullptr), std::nullopt);

    // A folder of that name is no bridge.
    temp.make_folder("checkout/dist/memlink.exe");
    EXPECT_TRUE(find_bridge_executables(os).empty());
    std::filesystem::remove(temp / "checkout/dist/memlink.exe");

    // Beside the program without a marker, and a build output above it marked with the preferred version.
    const std::string beside = place("checkout/dist/memlink.exe");
    const std::string built =
        place("checkout/target/x86_64-pc-windows-gnu/release/memlink.exe", "MEMLINK-VERSION=0.6.9;");
    EXPECT_TRUE(same_places(find_bridge_executables(os), {beside, built}));
    EXPECT_TRUE(same_place(choose_installed_bridge(os, nullptr), beside));
    place("checkout/target/x86_64-pc-windows-gnu/release/memlink.exe", "MEMLINK-VERSION=0.7.0;");
    EXPECT_TRUE(same_place(choose_installed_bridge(os, nullptr), built));

    // The working folder is the program's folder: listed once, in the first place.
    os.set_working_folder(temp / "checkout/dist");
    EXPECT_TRUE(same_places(find_bridge_executables(os), {beside, built}));
    os.set_working_folder(temp / "checkout/../checkout/dist");
    EXPECT_TRUE(same_places(find_bridge_executables(os), {beside, built}));
}

TEST_F(BridgeFind, MemoReadsAFileAgainOnceItChanged) {
    BridgeMarkerMemo memo;
    const std::string beside = place("checkout/dist/memlink.exe", "MEMLINK-VERSION=0.6.0;");
    const std::string built = place("checkout/target/x86_64-pc-windows-gnu/debug/memlink.exe");
    EXPECT_EQ(memo.version_at(beside), "0.6.0");
    EXPECT_TRUE(same_place(choose_installed_bridge(os, &memo), beside));

    // Rewritten with another length, then with the same length and a later time.
    place("checkout/target/x86_64-pc-windows-gnu/debug/memlink.exe", "MEMLINK-VERSION=0.7.0;");
    EXPECT_TRUE(same_place(choose_installed_bridge(os, &memo), built));
    place("checkout/target/x86_64-pc-windows-gnu/debug/memlink.exe", "MEMLINK-VERSION=0.7.1;");
    std::filesystem::last_write_time(built,
                                     std::filesystem::last_write_time(built) + std::chrono::seconds(2));
    EXPECT_EQ(memo.version_at(built), "0.7.1");
    EXPECT_TRUE(same_place(choose_installed_bridge(os, &memo), beside));

    std::filesystem::remove(built);
    EXPECT_EQ(memo.version_at(built), std::nullopt);
    EXPECT_TRUE(same_place(choose_installed_bridge(os, &memo), beside));

    // A bridge with the preferred marker appearing where there was none is chosen at the next ask.
    const std::string linux_one = place("checkout/dist/Linux/memlink.exe",
                                        "MEMLINK-VERSION=" + std::string(preferred_installed_version) + ";");
    EXPECT_TRUE(same_place(choose_installed_bridge(os, &memo), linux_one));
}

TEST_F(BridgeFind, MemoKeepsItsChoiceUntilOneOfItsPlacesChanges) {
    BridgeMarkerMemo memo;
    const std::string preferred = "MEMLINK-VERSION=" + std::string(preferred_installed_version) + ";";
    const std::string other = "MEMLINK-VERSION=" + std::string(preferred_installed_version.size(), '9') + ";";
    const std::string beside = place("checkout/dist/memlink.exe", other);
    const std::string linux_one = place("checkout/dist/Linux/memlink.exe", other);
    const auto then = settle();
    EXPECT_TRUE(same_place(choose_installed_bridge(os, &memo), beside));

    // Rewritten in place to the same length and time, nothing it looks at tells: the choice stands.
    std::ofstream(linux_one, std::ios::binary | std::ios::in | std::ios::out)
        << "MZ\x90 padding " << preferred;
    std::filesystem::last_write_time(linux_one, then);
    EXPECT_TRUE(same_place(choose_installed_bridge(os, &memo), beside));

    // A bridge appearing where there was none, below folders that were not there either, is seen.
    const std::string built = place("checkout/target/x86_64-pc-windows-gnu/release/memlink.exe", preferred);
    EXPECT_TRUE(same_place(choose_installed_bridge(os, &memo), built));
    // Every time changed: each file is read again, the one rewritten in place too.
    settle();
    EXPECT_TRUE(same_place(choose_installed_bridge(os, &memo), linux_one));
    settle();
    std::filesystem::remove(linux_one);
    EXPECT_TRUE(same_place(choose_installed_bridge(os, &memo), built));
}

}  // namespace
}  // namespace vd::updater
