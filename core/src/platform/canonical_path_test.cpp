#include <gtest/gtest.h>

#include "platform/fake/temp_folder.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace vd::platform {
namespace {

// Two spellings of one file resolve to one form; a missing file resolves to nothing.
TEST(CanonicalPath, SpellingsOfOneFileMeet) {
    TempFolder temp;
    temp.write("a/b/memlink.exe", "MZ");
    temp.make_folder("a/c");
    auto plain = canonical_path(temp / "a/b/memlink.exe");
    ASSERT_TRUE(plain);
    EXPECT_EQ(canonical_path(join(join(join(temp / "a/c", ".."), "b"), "memlink.exe")), plain);
    EXPECT_EQ(canonical_path(join(join(temp / "a/b", "."), "memlink.exe")), plain);
    EXPECT_EQ(file_name(*plain), "memlink.exe");
    EXPECT_NE(canonical_path(temp / "a/c"), plain);
    EXPECT_EQ(canonical_path(temp / "a/missing.exe"), std::nullopt);
    EXPECT_EQ(canonical_path(""), std::nullopt);
}

}  // namespace
}  // namespace vd::platform
