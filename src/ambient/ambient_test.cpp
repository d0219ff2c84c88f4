/*
 * Pins the ring and line geometry at known times, then the clock that carries the picture from one
 * frame to the next, and last the painted result. The first two tests call plain functions and
 * need no GUI. The last paints two whole frames at different GUI times and compares their
 * vertices, so any dependence on time while still shows up as a moved point.
 */
#include "ambient/ambient.h"

#include <gtest/gtest.h>

#include "kit/context_memory.h"
#include "kit/theme.h"
#include "support/widget_test_gui.h"

namespace vd::ambient {
namespace {

// Neighbouring rings stand 64 apart, so the tenth is at 30 + 9 * 64 = 606. The first grows from 30
// to 44 in two seconds.
TEST(Ambient, TenRingsOverA1000By600RegionAndLinesStartAtTheirHeight) {
    const std::vector<float> radii = ring_radii(0, 1000, 600);
    ASSERT_EQ(radii.size(), 10u);
    EXPECT_FLOAT_EQ(radii.front(), 30);
    EXPECT_FLOAT_EQ(radii[1], 94);
    EXPECT_FLOAT_EQ(radii.back(), 606);
    EXPECT_FLOAT_EQ(ring_radii(2, 1000, 600).front(), 44);
    EXPECT_FLOAT_EQ(line_y(100, 600, 0.7f, 1.0f, 0, 0), 100 + 0.7f * 600);
}

TEST(Ambient, ItsClockRunsOnlyWhileMovingAndPicksUpWhereItStopped) {
    AmbientClock clock;
    EXPECT_FLOAT_EQ(clock.advance(100.0, false), k_still_time);
    EXPECT_FLOAT_EQ(clock.advance(100.0, true), k_still_time);
    EXPECT_FLOAT_EQ(clock.advance(100.1, true), k_still_time + 0.1f);
    EXPECT_FLOAT_EQ(clock.advance(160.0, false), k_still_time + 0.1f);  // stopped: no jump
    EXPECT_FLOAT_EQ(clock.advance(200.0, true), k_still_time + 0.1f);   // and no jump when it starts
    // Of the 30 seconds since the last call, 0.5 is counted.
    EXPECT_FLOAT_EQ(clock.advance(230.0, true), k_still_time + 0.6f);   // a long sleep is one step
}

class AmbientStill : public kit::WidgetGui {};

TEST_F(AmbientStill, CalmDrawsTheSamePictureAtAnyTimeAndAsksForNothing) {
    const auto picture = [&](double at) {
        std::vector<ImDrawVert> vertices;
        gui_.frame_at(at, [&] {
            draw_ambient(*ImGui::GetWindowDrawList(), 0, 0, 800, 600, false);
            const ImDrawList& list = *ImGui::GetWindowDrawList();
            // Copied inside the frame, because ImGui reuses the draw list's buffers for the next
            // one.
            vertices.assign(list.VtxBuffer.begin(), list.VtxBuffer.end());
        });
        return vertices;
    };
    (void)kit::take_repaint_request();
    const auto a = picture(1.0), b = picture(9.0);
    EXPECT_FALSE(kit::take_repaint_request());
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].pos.x, b[i].pos.x);
        EXPECT_EQ(a[i].pos.y, b[i].pos.y);
    }
}

}  // namespace
}  // namespace vd::ambient
