#include <gtest/gtest.h>

#include "platform/fake/temp_folder.h"
#include "platform/platform.h"

namespace vd::platform {
namespace {

TEST(NewFile, MakesOnlyWhatIsNotThere) {
    TempFolder temp;
    const std::string fresh = temp / "fresh.ini";
    EXPECT_EQ(create_new_file(fresh, "a\r\nb"), NewFile::Created);
    EXPECT_EQ(read_file(fresh).value(), "a\r\nb");

    // Something already there is never emptied, whether a file or a folder.
    EXPECT_EQ(create_new_file(fresh, "other"), NewFile::Exists);
    EXPECT_EQ(read_file(fresh).value(), "a\r\nb");
    temp.make_folder("taken");
    EXPECT_EQ(create_new_file(temp / "taken", "x"), NewFile::Exists);

    // Other failures are errors naming the path.
    auto no_folder = create_new_file(temp / "missing/x.ini", "x");
    ASSERT_FALSE(no_folder);
    EXPECT_NE(no_folder.error().text.find("x.ini"), std::string::npos) << no_folder.error().text;
    EXPECT_FALSE(create_new_file("", "x"));
    EXPECT_FALSE(create_new_file(std::string("a\0b", 3), "x"));
}

}  // namespace
}  // namespace vd::platform
