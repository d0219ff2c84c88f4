#include "app/media/media_lists.h"
#include "platform/host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fake/temp_folder.h"

namespace vd::app {
namespace {

std::vector<std::string> names(const std::vector<ac::MediaFile>& files) {
    std::vector<std::string> out;
    for (const ac::MediaFile& file : files)
        out.push_back(file.path.substr(file.path.find_last_of("/\\") + 1));
    return out;
}

void set_time(const std::string& path, int seconds) {
    std::filesystem::last_write_time(
        path, std::filesystem::file_time_type(std::chrono::seconds(1'700'000'000 + seconds)));
}

TEST(Media, ListsPicturesAndReplaysOncePerDocumentsFolderUntilLookAgain) {
    if (platform::k_windows) GTEST_SKIP() << "Wine cannot set a folder's time";
    platform::TempFolder docs;
    set_time(docs.write("screens/b.jpeg", "bb"), 5);
    set_time(docs.write("screens/a.PNG", "a"), 5);
    set_time(docs.write("screens/newest.bmp", "n"), 9);
    docs.write("screens/c.txt", "c");
    docs.write("screens/more/d.png", "d");
    docs.write("replay/race.acreplay", std::string(10, 'r'));

    std::optional<MediaLists> cache;
    EXPECT_EQ(load_media(cache, std::nullopt, 0), nullptr);
    const MediaLists* lists = load_media(cache, docs.path(), 0);
    ASSERT_NE(lists, nullptr);
    // Newest first, equal times by name; no other files, no sub-folders.
    EXPECT_EQ(names(lists->screenshots), (std::vector<std::string>{"newest.bmp", "a.PNG", "b.jpeg"}));
    EXPECT_EQ(names(lists->replays), (std::vector<std::string>{"race.acreplay"}));

    std::filesystem::remove(docs / "screens/a.PNG");
    lists = load_media(cache, docs.path() + "/", 1);  // the same folder, looked at a second ago
    EXPECT_EQ(lists->screenshots.size(), 3u);         // kept until the next look

    cache.reset();  // Look again
    lists = load_media(cache, docs.path(), 1);
    EXPECT_EQ(names(lists->screenshots), (std::vector<std::string>{"newest.bmp", "b.jpeg"}));

    // A screenshot taken while the list is shown: the next look, a few seconds on, finds the folder
    // changed and reads it again.
    set_time(docs.write("screens/taken.png", "t"), 20);
    set_time(docs.path() + "/screens", 30);
    EXPECT_EQ(load_media(cache, docs.path(), 2)->screenshots.size(), 2u);
    lists = load_media(cache, docs.path(), 1 + k_media_look_seconds);
    EXPECT_EQ(names(lists->screenshots), (std::vector<std::string>{"taken.png", "newest.bmp", "b.jpeg"}));

    platform::TempFolder other;
    lists = load_media(cache, other.path(), 4);  // another Documents folder: read, both lists empty
    EXPECT_TRUE(lists->screenshots.empty());
    EXPECT_TRUE(lists->replays.empty());
    EXPECT_EQ(cache->documents, other.path());
}

TEST(Media, ReplayBarsAgainstTheLargestAndTheCaptions) {
    constexpr std::uint64_t mb = 1024 * 1024;
    const std::vector<ac::MediaFile> replays = {
        {"a", "a", 10 * mb, {}}, {"b", "b", 50 * mb, {}}, {"c", "c", 100 * mb, {}}};
    const std::uint64_t largest = largest_size(replays);
    EXPECT_EQ(largest, 100 * mb);
    struct Case {
        std::uint64_t size;
        float entrance, fraction;
        bool warm;
    } cases[] = {
        {100 * mb, 1, 1.0f, true},
        {50 * mb, 1, 0.5f, false},
        {10 * mb, 1, 0.1f, false},
        {100 * mb, 0.5f, 0.5f, true},  // grows in with the row, warm from the start
    };
    for (const Case& c : cases) {
        const ReplayBar bar = replay_bar(c.size, largest, c.entrance);
        EXPECT_FLOAT_EQ(bar.fraction, c.fraction) << c.size;
        EXPECT_EQ(bar.warm, c.warm) << c.size;
    }
    // One empty replay: no division by zero.
    const std::vector<ac::MediaFile> empty = {{"z", "z", 0, {}}};
    EXPECT_EQ(largest_size(empty), 1u);
    EXPECT_FLOAT_EQ(replay_bar(0, largest_size(empty), 1).fraction, 0.0f);

    EXPECT_EQ(replays_caption(replays), "3 replays  \u00b7  160.0 MB on the disk");
    EXPECT_EQ(screenshots_caption(replays), "3 screenshots");
}

}  // namespace
}  // namespace vd::app
