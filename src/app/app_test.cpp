#include "app/app.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kit/theme.h"

namespace vd::app {
namespace {

TEST(App, ZoomIsClampedToWhatTheWindowCanShow) {
    struct Case {
        float stored;
        float applied;
    };
    constexpr float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {{1.0f, 1.0f},  {2.0f, 1.6f},
                          {0.5f, 0.75f}, {0.75f, 0.75f},
                          {1.6f, 1.6f},  {1.15f, 1.15f},
                          {inf, 1.6f},   {-inf, 0.75f},
                          {0.0f, 0.75f}, {std::numeric_limits<float>::quiet_NaN(), 1.0f}};
    for (const Case& c : cases)
        EXPECT_EQ(clamp_zoom(c.stored), c.applied) << c.stored;
}

TEST(App, ANewRecordStartsOnHomeWithNothingToSay) {
    const App app = new_app("");
    EXPECT_EQ(app.page, Page::Home);
    EXPECT_EQ(app.previous_page, Page::Home);
    EXPECT_EQ(app.page_changed_at, 0);
    EXPECT_FALSE(app.notice);
}

TEST(App, TheCrashNoteOfTheLastRunBecomesTheNoticeAtTimeZero) {
    chrome::Gui gui(std::make_shared<chrome::WindowHandle>());
    EXPECT_FALSE(prepare_app(gui, {}).notice);

    StartupHandoff handoff;
    handoff.crash_note = "/data/velodeck-crash.seen.txt";
    EXPECT_EQ(prepare_app(gui, handoff).notice,
              (Notice{"The launcher stopped unexpectedly last time \u2014 what happened is in "
                      "/data/velodeck-crash.seen.txt",
                      0}));
}

TEST(App, TheFrameIsClearedWithTheInstalledPalettesBackground) {
    kit::install_theme(Looks{.palette = "Paper"});
    const auto paper = app_clear_color(new_app(""));
    EXPECT_FLOAT_EQ(paper[0], 0xF4 / 255.0f);
    EXPECT_FLOAT_EQ(paper[1], 0xF4 / 255.0f);
    EXPECT_FLOAT_EQ(paper[2], 0xF0 / 255.0f);
    EXPECT_EQ(paper[3], 1.0f);

    kit::install_theme(Looks{});
    const auto terminal = app_clear_color(new_app(""));
    EXPECT_FLOAT_EQ(terminal[0], 10 / 255.0f);
    EXPECT_FLOAT_EQ(terminal[2], 15 / 255.0f);
}

}  // namespace
}  // namespace vd::app
