#include "app/media/screenshot_viewer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace vd::app {
namespace {

TEST(Viewer, StepsInTheOrderArrowEscapeClickRightLeft) {
    using Index = std::optional<std::size_t>;
    struct Case {
        const char* what;
        std::size_t index, count;
        ViewerInput input;
        Index want;
    } cases[] = {
        {"nothing", 1, 3, {}, 1},
        {"next arrow", 1, 3, {.next_clicked = true}, 2},
        {"previous arrow", 1, 3, {.previous_clicked = true}, 0},
        {"an arrow before the click it also is", 1, 3, {.next_clicked = true, .clicked = true}, 2},
        {"escape", 1, 3, {.escape = true, .right = true}, {}},
        {"a click", 1, 3, {.clicked = true, .left = true}, {}},
        {"right", 1, 3, {.right = true}, 2},
        {"left", 1, 3, {.left = true}, 0},
        {"right and left in one frame: forward", 1, 3, {.right = true, .left = true}, 2},
        {"right and left at the end: back", 2, 3, {.right = true, .left = true}, 1},
        {"one shot: the keys do nothing", 0, 1, {.right = true, .left = true}, 0},
        {"a list shorter than the index", 3, 3, {}, {}},
        {"no list", 0, 0, {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(viewer_step(c.index, c.count, c.input), c.want) << c.what;
}

TEST(Viewer, CaptionNamesTheShotItsAgeSizeAndPlace) {
    using namespace std::chrono;
    const system_clock::time_point now = sys_days{2026y / 12 / 16};
    const auto two_days = duration_cast<nanoseconds>((now - days{2}).time_since_epoch()).count();
    EXPECT_EQ(
        viewer_caption({"/d/screens/lap\x01.png", "lap\x01", 2048, two_days}, 0, 1, now),
        "lap   \u00b7  2 days ago  \u00b7  2 KB  \u00b7  1 of 1   \u2014   arrow keys to step, Esc to close");
}

}  // namespace
}  // namespace vd::app
