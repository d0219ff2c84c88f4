/*
 * Checks the icon shapes on their grid, their placement in boxes and what reaches the draw list.
 * The first three tests work on returned data; the last needs a GUI frame because it counts
 * vertices. Shape counts and list positions are asserted for the gear, the sun and the magnifier,
 * so a change to the order of their shapes has to be matched here.
 */
#include "kit/icons.h"

#include <gtest/gtest.h>

#include "support/test_gui.h"

namespace vd::kit {
namespace {

// The tolerance takes up float rounding: the cosine of 90 degrees, for one, does not come out as
// exactly 0.
bool near(ImVec2 a, ImVec2 b) {
    return std::abs(a.x - b.x) < 1e-4f && std::abs(a.y - b.y) < 1e-4f;
}

TEST(Icons, EveryKindHasShapesAndOnlyThreeIconsFill) {
    int filled = 0;
    // Ties k_icon_count to the switch: a count beyond the last handled kind would meet an empty
    // list and fail.
    for (int k = 0; k < k_icon_count; ++k) {
        const auto shapes = icon_grid_shapes(static_cast<IconKind>(k));
        ASSERT_FALSE(shapes.empty()) << k;
        for (const IconShape& s : shapes) {
            if (s.filled()) {
                ++filled;
                // Play, Thermometer and Car, by their enum values.
                EXPECT_TRUE(k == 8 || k == 14 || k == 23) << k;
            }
            for (ImVec2 p : s.points) {
                EXPECT_TRUE(p.x >= 0 && p.x <= 24 && p.y >= 0 && p.y <= 24) << k;
            }
        }
    }
    EXPECT_EQ(filled, 4);  // the play triangle, the thermometer's dot, two wheels
}

TEST(Icons, GearRaysAreComputedClockwiseFromTheRight) {
    const auto gear = icon_grid_shapes(IconKind::Gear);
    // Hub, eight rays and rim. Ray k is therefore gear[k + 1], and the assertion stops the test
    // before a shorter list is indexed.
    ASSERT_EQ(gear.size(), 10u);
    EXPECT_EQ(gear.front().radius.x, 3.2f);
    EXPECT_EQ(gear.back().radius.x, 6.4f);
    EXPECT_TRUE(near(gear[1].points[0], {18.2f, 12}));
    EXPECT_TRUE(near(gear[1].points[1], {21, 12}));
    EXPECT_TRUE(near(gear[3].points[1], {12, 21}));  // 90 degrees points down on screen
    const auto sun = icon_grid_shapes(IconKind::Sun);
    ASSERT_EQ(sun.size(), 9u);
    // Ray k = 4 points left, so it starts at 12 - 6.5 = 5.5.
    EXPECT_TRUE(near(sun[5].points[0], {5.5f, 12}));
}

TEST(Icons, PlacementScalesAndCentresInAnyBox) {
    const struct {
        ImRect box;
        ImVec2 origin;
        float unit, stroke;
    } cases[] = {
        {{{0, 0}, {24, 24}}, {0, 0}, 1.0f, 1.8f},        {{{0, 0}, {48, 24}}, {12, 0}, 1.0f, 1.8f},
        {{{100, 50}, {148, 98}}, {100, 50}, 2.0f, 3.6f}, {{{0, 0}, {14, 14}}, {0, 0}, 14.0f / 24, 1.2f},
        {{{10, 10}, {10, 30}}, {10, 20}, 0.0f, 1.2f},  // empty: everything on the centre
    };
    for (const auto& c : cases) {
        const IconPlan magnifier = icon_plan(IconKind::Magnifier, c.box);
        EXPECT_FLOAT_EQ(magnifier.stroke, c.stroke);
        ASSERT_EQ(magnifier.shapes.size(), 2u);
        // In the 48 x 48 box at (100, 50) the unit is 2, so the lens centre falls on (121, 71)
        // with radius 13, and the handle ends at (142, 92).
        const ImVec2 centre(c.origin.x + 10.5f * c.unit, c.origin.y + 10.5f * c.unit);
        EXPECT_TRUE(near(magnifier.shapes[0].points[0], centre));
        EXPECT_FLOAT_EQ(magnifier.shapes[0].radius.x, 6.5f * c.unit);
        EXPECT_TRUE(
            near(magnifier.shapes[1].points[1], {c.origin.x + 21 * c.unit, c.origin.y + 21 * c.unit}));
    }
}

TEST(Icons, DrawingPaintsInTheCallersColourOrNothing) {
    TestGui gui;
    // Starting at -1 makes the checks fail if the frame's function never runs.
    int clear_vertices = -1, vertices = -1;
    ImU32 seen = 0;
    gui.frame_at(1.0, [&] {
        ImDrawList& painter = *ImGui::GetWindowDrawList();
        const int before = painter.VtxBuffer.Size;
        // The transparent icon goes first: as it adds no vertices, `before` is still the index of
        // the first vertex of the visible one.
        draw_icon(painter, IconKind::Globe, {{10, 10}, {34, 34}}, k_transparent);
        clear_vertices = painter.VtxBuffer.Size - before;
        draw_icon(painter, IconKind::Play, {{10, 10}, {34, 34}}, rgb(0x00B4FF));
        vertices = painter.VtxBuffer.Size - before;
        seen = painter.VtxBuffer[before].col;
    });
    EXPECT_EQ(clear_vertices, 0);
    EXPECT_GT(vertices, 0);
    EXPECT_EQ(seen, straight_rgba32(rgb(0x00B4FF)));
}

}  // namespace
}  // namespace vd::kit
