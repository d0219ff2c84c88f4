#include "app/status/toast.h"

#include <gtest/gtest.h>

namespace vd::app {
namespace {

TEST(NoticeBox, SitsInTheHeaderWhenThereIsRoomElseJustUnderIt) {
    struct Case {
        float screen_width, width, title_right, buttons_left;
        bool in_header;
    };
    static constexpr Case k_cases[] = {
        {1280, 300, 400, 900, true},
        {1280, 300, 400, 700, false},  // 268 points between the title and the buttons
        {900, 200, 400, 520, false},
        {2560, 900, 560, 2180, true},
        {900, 2000, 400, 520, false},  // wider than the page: held to it
    };
    for (const Case& c : k_cases) {
        const ImRect box = notice_box(c.screen_width, c.width, c.title_right, c.buttons_left);
        SCOPED_TRACE(testing::Message() << c.screen_width << " " << c.width);
        EXPECT_FLOAT_EQ(box.GetHeight(), k_notice_height);
        EXPECT_LT(box.Max.y, 120);  // far from the drive bar and the pages' bottom buttons
        if (c.in_header) {
            EXPECT_GE(box.Min.x, c.title_right);
            EXPECT_LE(box.Max.x, c.buttons_left);
            EXPECT_LE(box.Max.y, 62);
        } else {
            EXPECT_GE(box.Min.y, 62);
            EXPECT_GE(box.Min.x, 228);  // clear of the sidebar
            EXPECT_LE(box.Max.x, c.screen_width);
        }
    }
}

}  // namespace
}  // namespace vd::app
