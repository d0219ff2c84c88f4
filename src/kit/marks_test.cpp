/*
 * Checks the painted marks in two ways: by comparing computed points, widths and colours with
 * worked values, and by drawing into a test GUI and reading back vertex colours. The fixture
 * installs the Terminal palette before each test, so the literal colours below are that palette's
 * unless a test installs another. Time is passed to each frame explicitly, which makes the fades
 * exact.
 */
#include "kit/marks.h"

#include <gtest/gtest.h>

#include <vector>

#include "kit/context_memory.h"
#include "kit/theme.h"
#include "support/test_gui.h"

namespace vd::kit {
namespace {

bool near_point(ImVec2 a, ImVec2 b) {
    return std::abs(a.x - b.x) < 1e-3f && std::abs(a.y - b.y) < 1e-3f;
}

class Marks : public ::testing::Test {
  protected:
    void SetUp() override {
        // The looks in force are kept first and put back in TearDown, so a palette installed by
        // one test does not reach the next.
        saved_ = current_looks();
        install_theme({"Terminal"});
    }
    void TearDown() override { install_theme(saved_); }

    Looks saved_;
};

TEST_F(Marks, LogoSitsInTheCentredSquareAndFades) {
    // The largest square in 200 x 100 has side 100 and starts at x = 50, hence the 50 added to the
    // expected x values.
    const auto shapes = logo_mark_polygons({{0, 0}, {200, 100}}, 1.0f, true);
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_TRUE(near_point(shapes[0].points[0], {50 + 22.333f, 5}));
    EXPECT_TRUE(near_point(shapes[1].points[1], {50 + 93.167f, 34.167f}));
    EXPECT_EQ(shapes[0].colour, rgb(0x00B4FF));
    EXPECT_EQ(shapes[2].colour, rgb(0xFFA500));
    for (const Polygon& p : shapes) {
        for (ImVec2 v : p.points)
            EXPECT_TRUE(v.x >= 50 && v.x <= 150 && v.y >= 0 && v.y <= 100);
    }
    const auto faded = logo_mark_polygons({{0, 0}, {200, 100}}, 0.0f, false);
    ASSERT_EQ(faded.size(), 2u);
    EXPECT_EQ(faded[0].colour, k_transparent);
}

TEST_F(Marks, StarAlternatesRadiiFromTheTop) {
    const auto points = star_points({50, 50}, 10);
    ASSERT_EQ(points.size(), 10u);
    EXPECT_TRUE(near_point(points[0], {50, 40}));
    EXPECT_TRUE(near_point(points[5], {50, 54.2f}));  // inner, straight below
    EXPECT_GT(points[2].x, 50);                       // clockwise: the next outer point is to the right
}

TEST_F(Marks, UnstarredStarIsAQuietOutlineInTheTextColour) {
    // The Terminal value is the text colour 0xDCDCE6 at 0.55, premultiplied: 220 * 0.55 = 121 =
    // 0x79, and alpha 255 * 0.55 rounds to 140.
    for (const auto& [palette, outline] : {std::pair{"Terminal", Colour{0x79, 0x79, 0x7F, 140}},
                                           std::pair{"Paper", scaled(rgb(0x1C1E24), 0.55f)}}) {
        install_theme({palette});
        TestGui gui;
        std::vector<ImU32> colours;
        gui.frame_at(1.0, [&] {
            ImDrawList& painter = *ImGui::GetWindowDrawList();
            // The window may already have vertices in its list, so reading starts at the count
            // before the star.
            const int before = painter.VtxBuffer.Size;
            paint_star(painter, {50, 50}, 10, false);
            for (int i = before; i < painter.VtxBuffer.Size; ++i)
                colours.push_back(painter.VtxBuffer[i].col);
        });
        ASSERT_FALSE(colours.empty());
        for (ImU32 c : colours) {
            // Solid vertices carry the outline colour; the smoothing fringe is the same colour, transparent.
            EXPECT_TRUE(c == straight_rgba32(outline) || (c & IM_COL32_A_MASK) == 0) << palette;
        }
    }
}

// Test outline whose x rises steadily while y flips between 0 and 1, so neighbouring points are
// far apart and an index off by one shows. In ring(10), point 3 is (0.3, 1).
std::vector<ImVec2> ring(int n) {
    std::vector<ImVec2> points;
    for (int i = 0; i < n; ++i)
        points.emplace_back(float(i) / float(n), float(i % 2));
    return points;
}

TEST_F(Marks, TrackLineDrawsOnThenRunsTheComet) {
    const ImRect box({0, 0}, {200, 100});
    const struct {
        int points;
        float progress, head;
        std::size_t drawn;
        int comet_head;
        std::size_t tail;
    } cases[] = {
        {100, 0.0f, 0.0f, 2, -1, 0}, {100, 0.5f, 0.0f, 50, -1, 0},   {100, 0.995f, 0.0f, 100, -1, 0},
        {10, 1.0f, 0.95f, 10, 9, 9}, {100, 1.0f, 0.5f, 100, 50, 28}, {1, 1.0f, 0.0f, 1, -1, 0},
        {10, 1.0f, 1.0f, 10, 9, 9},  {2, 0.0f, 0.0f, 2, -1, 0},
    };
    // The cases include the edges: progress 0 still draws two points, 0.995 draws the full line
    // but no comet, a single point gets no comet, and head position 1 stays on the last index.
    for (const auto& c : cases) {
        const auto outline = ring(c.points);
        const TrackLinePlan plan = track_line_plan(box, outline, 2.0f, c.progress, c.head);
        ASSERT_GE(plan.strokes.size(), 3u);
        EXPECT_EQ(plan.strokes[0].points.size(), c.drawn) << c.points << " " << c.progress;
        EXPECT_EQ(plan.strokes[0].width, 9.0f);
        EXPECT_EQ(plan.strokes[2].width, 2.4f);
        EXPECT_EQ(plan.head, c.comet_head);
        // The first three strokes are the layers of the outline; what follows is the tail.
        EXPECT_EQ(plan.strokes.size() - 3, c.tail);
        EXPECT_EQ(plan.discs.size(), c.comet_head < 0 ? 0u : 2u);
    }
}

TEST_F(Marks, CometTailWrapsAndThins) {
    const auto outline = ring(10);
    // Head position 0.1 of ten points puts the head on index 1, so the second tail segment already
    // has to wrap.
    const TrackLinePlan plan = track_line_plan({{0, 0}, {200, 100}}, outline, 2.0f, 1.0f, 0.1f);
    ASSERT_EQ(plan.head, 1);
    const auto at = [&](int i) { return ImVec2(outline[i].x * 200, outline[i].y * 100); };
    EXPECT_TRUE(near_point(plan.strokes[3].points[0], at(0)));
    EXPECT_TRUE(near_point(plan.strokes[3].points[1], at(1)));
    EXPECT_EQ(plan.strokes[3].width, 4.5f);
    EXPECT_EQ(plan.strokes[3].colour, rgb(0xFFA500));
    EXPECT_TRUE(near_point(plan.strokes[4].points[0], at(9)));  // across the end of the outline
    // Nine segments end at f = 1 / 9, which gives a width of about 1.39.
    EXPECT_LT(plan.strokes.back().width, 1.5f);
    // A quarter of 255 is 63.75, rounded to 64.
    EXPECT_EQ(plan.discs[0].colour.a, 64);
    EXPECT_EQ(plan.discs[1].colour, rgb(0xFFA500));
    // The core line is white on dark palettes and the text colour on a light one.
    EXPECT_EQ(plan.strokes[2].colour, scaled(k_white, 0.92f));
    install_theme({"Paper"});
    EXPECT_EQ(track_line_plan({{0, 0}, {200, 100}}, outline, 2.0f, 1.0f, 0.f).strokes[2].colour,
              scaled(rgb(0x1C1E24), 0.92f));
}

TEST_F(Marks, TrackLineKeepsTheOutlinesShape) {
    const std::vector<ImVec2> corners = {{0, 0}, {1, 1}};
    // Wide box, aspect 2: height limited by the box, centred across.
    auto plan = track_line_plan({{0, 0}, {400, 100}}, corners, 2.0f, 1.0f, 0.0f);
    EXPECT_TRUE(near_point(plan.strokes[0].points[0], {100, 0}));
    EXPECT_TRUE(near_point(plan.strokes[0].points[1], {300, 100}));
    // Tall box: width limited, centred down.
    plan = track_line_plan({{0, 0}, {100, 400}}, corners, 2.0f, 1.0f, 0.0f);
    // A width of 100 at aspect 2 gives a height of 50, centred by (400 - 50) / 2 = 175.
    EXPECT_TRUE(near_point(plan.strokes[0].points[0], {0, 175}));
    EXPECT_TRUE(near_point(plan.strokes[0].points[1], {100, 225}));
}

TEST_F(Marks, HoverAmountsMoveLinearlyInAFixedTime) {
    // Both settings share one table of values: hover fades run the same with motion off.
    for (Motion motion : {Motion::Full, Motion::Off}) {
        install_theme({"Terminal", false, Corners::Soft, motion});
        TestGui gui;
        const struct {
            double at;
            bool on;
            float value;
        } steps[] = {{1.0, false, 0.0f},      {1.02, true, 1 / 6.0f}, {1.05, true, 5 / 12.0f},
                     {1.08, true, 8 / 12.0f}, {1.14, true, 1.0f},     {1.2, true, 1.0f},
                     {1.23, false, 0.75f},    {9.0, false, 0.3333f}};  // after an idle spell: one short step
        // Each step adds elapsed / 0.12, so 0.02 s gives 1/6. The jump from 1.23 to 9.0 counts as
        // 0.05 s: 0.75 - 0.05 / 0.12 = 0.3333.
        for (const auto& s : steps) {
            float value = -1;
            gui.frame_at(s.at, [&] { value = animate_bool(3, s.on, 0.12f); });
            EXPECT_NEAR(value, s.value, 1e-3f) << int(motion) << " at " << s.at;
            // Another frame is wanted only between the two ends; asking at rest would keep the
            // window redrawing.
            EXPECT_EQ(take_repaint_request().has_value(), value != 0.0f && value != 1.0f);
        }
    }
}

TEST_F(Marks, ChromeButtonFillsWarmForCloseAndClicks) {
    for (const auto& [tooltip, fill_colour] :
         {std::pair{"close", rgb(0xFFA500)}, std::pair{"minimise", rgb(0x18181D)}}) {
        TestGui gui;
        ImGuiIO& io = ImGui::GetIO();
        bool clicked = false;
        ImU32 first = 0;
        const auto draw = [&] {
            ImDrawList& painter = *ImGui::GetWindowDrawList();
            const int before = painter.VtxBuffer.Size;
            clicked = window_chrome_button("\xC3\x97", tooltip);
            // The fill is painted before the glyph, so the button's first vertex tells which of
            // them came first: the glyph's colour means no fill was drawn.
            first = painter.VtxBuffer.Size > before ? painter.VtxBuffer[before].col : 0;
        };
        io.AddMousePosEvent(500, 500);
        gui.frame_at(1.0, draw);
        EXPECT_EQ(first, straight_rgba32(rgb(0xDCDCE6)));  // only the glyph, in the text colour
        io.AddMousePosEvent(10, 10);
        // Steps of 0.05 s carry the 0.12 s fade to its end well before the loop stops, leaving the
        // fill at its full 0.9.
        for (double t = 1.05; t < 1.5; t += 0.05)
            gui.frame_at(t, draw);
        EXPECT_EQ(first, straight_rgba32(scaled(fill_colour, 0.9f))) << tooltip;
        EXPECT_FALSE(clicked);
        // Press and release go into separate frames, and clicked holds the answer of the latest
        // one, here the release.
        io.AddMouseButtonEvent(0, true);
        gui.frame_at(1.6, draw);
        io.AddMouseButtonEvent(0, false);
        gui.frame_at(1.7, draw);
        EXPECT_TRUE(clicked);
    }
}

}  // namespace
}  // namespace vd::kit
