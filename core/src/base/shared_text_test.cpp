/*
 * Checks that copies of a text share one block which lives until its last holder goes, and that an
 * empty text has no block.
 */
#include "base/shared_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vd {
namespace {

TEST(SharedText, CopiesHoldOneTextThatOutlivesTheFirstHolder) {
    for (const std::string& text :
         {std::string("10.0.0.1"), std::string("a\0b", 3), std::string(5000, 'x')}) {
        std::optional<SharedText> first(text);
        SharedText copy = *first;
        SharedText assigned;
        assigned = copy;
        SharedText moved = std::move(assigned);
        EXPECT_TRUE(moved.same_copy(*first));
        EXPECT_TRUE(assigned.empty());
        first.reset();
        SharedText& itself = copy;
        // Assignment takes its argument by value, so assigning a text to itself raises the count
        // before lowering it and never frees the block.
        copy = itself;
        EXPECT_EQ(copy, text);
        copy = SharedText("other");
        EXPECT_EQ(copy, "other");
        EXPECT_EQ(moved.view(), text);
        EXPECT_EQ(moved.size(), text.size());
    }
}

TEST(SharedText, AnEmptyTextHoldsNothing) {
    const SharedText none("");
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(none.same_copy(SharedText()));
    EXPECT_EQ(none.view(), "");
    EXPECT_FALSE(SharedText("a").same_copy(SharedText("a"))) << "each text made is its own copy";
    // The erase drops 999 holders of one block; the one left must still read it.
    std::vector<SharedText> many(1000, SharedText("one"));
    many.erase(many.begin(), many.begin() + 999);
    EXPECT_EQ(many.front(), "one");
}

}  // namespace
}  // namespace vd
