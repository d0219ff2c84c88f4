/*
 * Checks that spellings of one path share a cache file name and an in-memory key while differing
 * paths do not, and that shrinking keeps a picture's aspect. Both naming functions run over the
 * same lists, since they join the components in different ways. The paths are only text and the
 * change times plain numbers, so no files are needed.
 */
#include "art/thumbs_key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vd::art {
namespace {

TEST(PictureNames, AreStableAcrossSpellingsOfOnePath) {
    const std::vector<std::string> same = {
        "C:\\Games\\ac\\content\\cars\\ks_car\\preview.jpg",
        "C:/Games/ac/content/cars/ks_car/preview.jpg",
        "c:\\Games\\.\\ac\\\\content/cars/ks_car/./preview.jpg",
        "C:\\Games\\ac\\content\\cars\\ks_car\\preview.jpg\\",
    };
    const std::string name = thumb_file_name(same[0], 1700000000);
    ASSERT_EQ(name.size(), 20u);
    // Sixteen hex digits put the dot at index 16; with ".png" that makes the 20 characters above.
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), 16u);
    EXPECT_TRUE(name.ends_with(".png"));
    for (const auto& path : same) {
        EXPECT_EQ(thumb_file_name(path, 1700000000), name) << path;
        EXPECT_EQ(picture_key(path), picture_key(same[0])) << path;
    }

    const std::vector<std::string> different = {
        "C:\\Games\\ac\\content\\cars\\ks_car\\Preview.jpg",  // case counts outside the drive letter
        "D:\\Games\\ac\\content\\cars\\ks_car\\preview.jpg",
        "C:\\Games\\ac\\content\\cars\\ks_car\\..\\ks_car\\preview.jpg",
        "\\\\?\\C:\\Games/ac/content/cars/ks_car/preview.jpg",  // verbatim: "/" is no separator
        "\\\\server\\share\\content\\cars\\ks_car\\preview.jpg",
        "\\\\server\\share2\\content\\cars\\ks_car\\preview.jpg",
        "Games\\ac\\content\\cars\\ks_car\\preview.jpg",
        // The same bytes split into other components.
        "C:\\Gamesac\\content\\cars\\ks_car\\preview.jpg",
    };
    for (const auto& path : different) {
        EXPECT_NE(thumb_file_name(path, 1700000000), name) << path;
        EXPECT_NE(picture_key(path), picture_key(same[0])) << path;
    }
    // A changed file gets a new name.
    EXPECT_NE(thumb_file_name(same[0], 1700000001), name);
    // Linux paths work the same way.
    EXPECT_EQ(thumb_file_name("/home/p/a.png", 5), thumb_file_name("/home//p/./a.png", 5));
}

TEST(PictureNames, FitKeepsTheAspectAndNeverEnlarges) {
    // The longer side sets the scale and the other is rounded: 384 x 500 at limit 384 gives 384 x
    // 384 / 500 = 294.9, so 295. A side that would round to 0 becomes 1, as 1000 x 1 shows, while
    // a picture with an empty side comes back unchanged.
    const struct {
        Size in;
        std::uint32_t limit;
        Size out;
    } cases[] = {
        {{2000, 1000}, 384, {384, 192}}, {{2000, 1000}, 1280, {1280, 640}}, {{300, 200}, 384, {300, 200}},
        {{384, 500}, 384, {295, 384}},   {{1000, 1}, 384, {384, 1}},        {{1920, 1080}, 384, {384, 216}},
        {{0, 50}, 384, {0, 50}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fit_within(c.in, c.limit), c.out) << c.in.width << "x" << c.in.height;
    }
}

}  // namespace
}  // namespace vd::art
