#include "splash/splash.h"

#include <gtest/gtest.h>

#include <string>

#include "support/widget_test_gui.h"

namespace vd::splash {
namespace {

TEST(Splash, StaysWholeThenFadesAndBlinksItsDash) {
    EXPECT_FLOAT_EQ(splash_opacity(0), 1.0f);
    EXPECT_FLOAT_EQ(splash_opacity(1.254), 1.0f);
    EXPECT_NEAR(splash_opacity(1.577), 0.75f, 1e-3);
    EXPECT_NEAR(splash_opacity(1.9), 0.0f, 1e-6);
    EXPECT_TRUE(splash_dash_on(0));
    EXPECT_FALSE(splash_dash_on(0.5));
    EXPECT_TRUE(splash_dash_on(0.9));
    // Frames are wanted at each blink while it is whole, then throughout the fade.
    EXPECT_NEAR(splash_next_change(0.1), 1 / 2.4 - 0.1, 1e-9);
    EXPECT_NEAR(splash_next_change(1.2), 1.25 - 1.2, 1e-9);
    EXPECT_NEAR(splash_next_change(1.252), 1.254 - 1.252, 1e-9);
    EXPECT_EQ(splash_next_change(1.3), 0.0);
    EXPECT_EQ(drop_heading(1), "DROP IT HERE");
    EXPECT_EQ(drop_heading(3), "DROP ALL 3 HERE");
}

class DropOverlay : public kit::WidgetGui {
  protected:
    // Whether an opaque fill drawn by `painter` covers `point`: nothing under it shows through there.
    static bool opaque_over(const ImDrawList& painter, ImVec2 point) {
        const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
        for (int i = 0; i + 2 < painter.IdxBuffer.Size; i += 3) {
            const ImDrawVert& a = painter.VtxBuffer[painter.IdxBuffer[i]];
            const ImDrawVert& b = painter.VtxBuffer[painter.IdxBuffer[i + 1]];
            const ImDrawVert& c = painter.VtxBuffer[painter.IdxBuffer[i + 2]];
            const bool fill =
                a.uv.x == white.x && a.uv.y == white.y && b.uv.x == white.x && c.uv.x == white.x;
            const bool opaque = (a.col >> 24) == 255 && (b.col >> 24) == 255 && (c.col >> 24) == 255;
            if (fill && opaque && ImTriangleContainsPoint(a.pos, b.pos, c.pos, point)) return true;
        }
        return false;
    }
};

// The page under the overlay is dimmed to a faint hint, and its words stand on a fill of their own: none of
// the page's text reads through the heading, in a dark palette or a light one, on any window.
TEST_F(DropOverlay, ThePageIsDimmedAndNothingOfItShowsThroughTheWords) {
    for (const char* palette : {"Terminal", "Paper"}) {
        looks({palette});
        for (const ImVec2 screen : {ImVec2(900, 640), ImVec2(2560, 1440)}) {
            SCOPED_TRACE(testing::Message() << palette << " " << screen.x);
            frame([&] {
                ImDrawList& painter = *ImGui::GetWindowDrawList();
                const int first = painter.VtxBuffer.Size;
                draw_drop_overlay(painter, 2, screen);
                ASSERT_GT(painter.VtxBuffer.Size, first);
                // The shade over the whole page comes first.
                EXPECT_GE(painter.VtxBuffer[first].col >> 24, 235u) << "too much of the page shows through";
                const ImVec2 c{screen.x / 2, screen.y / 2};
                for (const ImVec2 word : {ImVec2(c.x, c.y - 14), ImVec2(c.x - 60, c.y - 14),
                                          ImVec2(c.x, c.y + 18), ImVec2(c.x + 150, c.y + 18)})
                    EXPECT_TRUE(opaque_over(painter, word)) << word.x << "," << word.y;
            });
        }
    }
}

}  // namespace
}  // namespace vd::splash
