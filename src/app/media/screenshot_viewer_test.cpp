#include "app/media/screenshot_viewer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/app.h"
#include "support/widget_test_gui.h"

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

class ViewerFrames : public kit::WidgetGui {
  protected:
    App app;

    void shots(std::size_t n) {
        std::vector<ac::MediaFile> list;
        for (std::size_t i = 0; i < n; ++i)
            list.push_back(
                {"/nowhere/shot" + std::to_string(i) + ".png", "shot" + std::to_string(i), 10, {}});
        app.library.media = MediaLists{"/nowhere", std::move(list), {}, 0, 0, 0};
    }
    void show() {
        frame([&] { draw_screenshot_viewer(app, 800, 600); });
    }
    // The pointer rests on its place for a frame, as a player's does, before the press: the screen-wide
    // area takes the pointer from the frame after it came there, what is laid over it at once.
    void click_at(float x, float y) {
        pointer(x, y);
        show();
        show();
        button(true);
        show();
        button(false);
        show();
    }
    std::size_t layer_vertices() const {
        const ImGuiWindow* layer = ImGui::FindWindowByName("screenshot-viewer");
        return layer && layer->DrawList ? static_cast<std::size_t>(layer->DrawList->VtxBuffer.Size) : 0;
    }
};

TEST_F(ViewerFrames, OneShotHasNoArrowsAndItsCaptionShowsBeforeThePicture) {
    app.page = Page::Library;
    shots(1);
    app.library.open_shot = 0;
    frames(40, [&] { draw_screenshot_viewer(app, 800, 600); });  // the entrance ends
    // No picture is ever ready here (no texture cache): backdrop and caption are drawn all the same.
    EXPECT_GT(layer_vertices(), 4u + 4u * 40);
    EXPECT_TRUE(screenshot_viewer_shown(app));
    key(ImGuiKey_RightArrow, true);
    show();
    key(ImGuiKey_RightArrow, false);
    EXPECT_EQ(app.library.open_shot, 0u);
    click_at(766, 300);  // where the next arrow would be: a click on the screen closes it
    EXPECT_EQ(app.library.open_shot, std::nullopt);
}

TEST_F(ViewerFrames, ArrowsAndKeysStepAndAShorterListClosesIt) {
    app.page = Page::Library;
    shots(3);
    app.library.open_shot = 1;
    show();
    click_at(766, 300);  // the next arrow takes its click ahead of the screen under it
    EXPECT_EQ(app.library.open_shot, 2u);
    click_at(34, 300);
    EXPECT_EQ(app.library.open_shot, 1u);

    key(ImGuiKey_RightArrow, true);
    key(ImGuiKey_LeftArrow, true);
    show();
    key(ImGuiKey_RightArrow, false);
    key(ImGuiKey_LeftArrow, false);
    EXPECT_EQ(app.library.open_shot, 2u);  // both in one frame: forward
    show();

    shots(2);  // Look again found fewer
    EXPECT_FALSE(screenshot_viewer_shown(app));
    show();
    EXPECT_EQ(app.library.open_shot, std::nullopt);
}

}  // namespace
}  // namespace vd::app
