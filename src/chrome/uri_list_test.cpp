/*
 * Checks the URI list counter against a table of small lists and their expected counts.
 */
#include "chrome/uri_list.h"

#include <gtest/gtest.h>

namespace vd::chrome {
namespace {

// A lone CR counts 0 because it is stripped before the blank check; an address without a final
// line end still counts.
TEST(UriList, CountsTheAddressesLeavingOutCommentsAndBlankLines) {
    const struct {
        std::string_view list;
        int files;
    } cases[] = {
        {"", 0},
        {"\r\n\r\n", 0},
        {"file:///home/lena/vd_one.zip\r\n", 1},
        {"file:///a.zip\r\nfile:///b\r\nfile:///c%20d.7z\r\n", 3},
        {"file:///a.zip\nfile:///b", 2},  // bare LF, no last line end
        {"# dragged from a browser\r\nfile:///a.zip\r\n", 1},
        {"\r", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(count_uri_list(c.list), c.files) << c.list;
}

}  // namespace
}  // namespace vd::chrome
