/*
 * Checks shown_target against a temporary folder holding one file, covering a page, a folder, a
 * file and a missing path.
 */
#include "platform/shown_target.h"

#include <gtest/gtest.h>

#include "platform/fake/temp_folder.h"
#include "platform/platform.h"

namespace vd::platform {
namespace {

TEST(ShownTarget, PagesAndFoldersAsTheyAreFilesByTheirFolder) {
    TempFolder temp;
    const std::string folder = temp / "setups";
    const std::string file = folder + "/" + "hot.ini";
    ASSERT_TRUE(create_folders(folder));
    ASSERT_TRUE(write_file(file, "x"));

    EXPECT_EQ(shown_target("https://example.org/page"), "https://example.org/page");
    EXPECT_EQ(shown_target(folder), folder);
    EXPECT_EQ(shown_target(file), folder);
    EXPECT_EQ(shown_target(temp / "missing").error().text, temp / "missing" + " is not there");
    EXPECT_FALSE(shown_target("http://example.org"));  // only secure pages go to the browser
}

}  // namespace
}  // namespace vd::platform
