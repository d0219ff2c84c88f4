#include "kit/controls.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "support/widget_test_gui.h"

namespace vd::kit {
namespace {

TEST(SliderRules, SnapClampAndStore) {
    struct Case {
        double t, lo, hi, step, want;
    };
    for (const Case& c : {
             Case{0.37, 0.8, 1.4, 0.05, 1.0},  // 0.8 + 0.222 rounds to four steps
             Case{0.5, 0.0, 30.0, 0.5, 15.0},
             Case{0.0125, 0.0, 30.0, 0.5, 0.5},  // 0.375 is 0.75 of a step: one step
             Case{0.123, 0.0, 10.0, 0.0, 1.23},  // no step: the exact value
             Case{-0.5, 0.8, 1.4, 0.05, 0.8},    // past either end
             Case{1.5, 0.8, 1.4, 0.05, 1.4},
             Case{0.99, 0.0, 1.0, 0.3, 0.9},  // the last whole step below the top
             Case{0.7, 2.0, 2.0, 0.1, 2.0},   // equal bounds: the one value
         }) {
        EXPECT_NEAR(slider_value_at(c.t, c.lo, c.hi, c.step), c.want, 1e-12) << c.t << " " << c.lo;
    }
    EXPECT_EQ(slider_fraction(2.0, 2.0, 2.0), 0.0);
    EXPECT_DOUBLE_EQ(slider_fraction(1.1, 0.8, 1.4), 0.5);
    EXPECT_EQ(slider_pointer_fraction(50, 10, 10), 0.0);  // a track with no length

    double v = 1.2;
    EXPECT_TRUE(slider_store(v, 1.0));
    EXPECT_EQ(v, 1.0);
    EXPECT_FALSE(slider_store(v, 1.0));
}

TEST(SegmentRules, ChosenIndexIsClampedAndNoOptionsIsNothing) {
    const std::array<float, 3> widths = {30, 50, 40};
    const auto layout = segment_layout(widths, 9);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->chosen, 2u);
    EXPECT_FLOAT_EQ(layout->total, 192);
    EXPECT_FLOAT_EQ(layout->underline_x, 54 + 74 + 12);
    EXPECT_FLOAT_EQ(layout->underline_width, 40);
    EXPECT_FALSE(segment_layout({}, 0));
}

class Controls : public WidgetGui {};

TEST_F(Controls, SliderTakesClicksAndDragsWithinItsBounds) {
    double v = 1.2;
    bool changed = false;
    const auto draw = [&] {
        ImGui::SetCursorScreenPos({100, 100});
        changed = stepped_slider(7, v, 0.8, 1.4, 0.05, 320);  // track 105..415
    };
    const float at37 = 105 + 0.37f * 310;
    pointer(at37, 111);
    frames(2, draw);
    button(true);
    frame(draw);
    EXPECT_TRUE(changed);
    EXPECT_NEAR(v, 1.0, 1e-12);
    button(false);
    frame(draw);
    EXPECT_FALSE(changed);
    button(true);
    frame(draw);
    EXPECT_FALSE(changed);  // a second click at the same place

    pointer(900, 111);  // dragged past the right end
    frame(draw);
    EXPECT_EQ(v, 1.4);
    pointer(-50, 111);
    frame(draw);
    EXPECT_EQ(v, 0.8);
    button(false);
    frame(draw);
}

TEST_F(Controls, ToggleFlipsOnAClickAndOnTheKeyboard) {
    bool flag = false;
    bool changed = false;
    const auto draw = [&] {
        ImGui::SetCursorScreenPos({100, 100});
        changed = toggle_switch("wet", flag).changed || changed;
    };
    pointer(110, 110);
    frames(2, draw);
    button(true);
    frame(draw);
    button(false);
    frame(draw);
    EXPECT_TRUE(flag);
    EXPECT_TRUE(changed);

    pointer(500, 500);
    changed = false;
    key(ImGuiKey_Tab, true);  // the switch is the window's only stop
    frame(draw);
    key(ImGuiKey_Tab, false);
    frames(2, draw);
    EXPECT_TRUE(flag);
    key(ImGuiKey_Space, true);
    frame(draw);
    key(ImGuiKey_Space, false);
    frames(2, draw);
    EXPECT_FALSE(flag);
    EXPECT_TRUE(changed);
}

TEST_F(Controls, ToggleTrackStaysAPillUnderSquareCorners) {
    looks({"Terminal", false, Corners::Square, Motion::Full});
    bool flag = true;
    frame([&] {
        ImGui::SetCursorScreenPos({100, 100});
        toggle_switch("pill", flag);
    });
    // A square track would have a vertex on its corner; the pill keeps 11 points of rounding.
    for (const ImDrawVert& v : ImGui::GetDrawData()->CmdLists[0]->VtxBuffer) {
        EXPECT_FALSE(std::abs(v.pos.x - 100) < 0.6f && std::abs(v.pos.y - 100) < 0.6f);
    }
}

TEST_F(Controls, SegmentedChoiceReportsTheClickedOptionAndClampsTheChosenOne) {
    const std::array<std::string_view, 3> labels = {"Practice", "Qualify", "Race"};
    std::optional<std::size_t> clicked;
    const auto draw = [&](std::span<const std::string_view> options, std::size_t selected) {
        ImGui::SetCursorScreenPos({100, 100});
        clicked = segmented_choice(3, options, selected, 34);
        ImGui::Dummy({0, 0});  // the toolkit wants an item after a moved cursor
    };
    pointer(105, 110);
    frames(2, [&] { draw(labels, 9); });
    // The third option is the chosen one: drawn in the accent, the others dimmed.
    EXPECT_TRUE(drew(rgb(0x00B4FF)));
    button(true);
    frame([&] { draw(labels, 9); });
    button(false);
    frame([&] { draw(labels, 9); });
    EXPECT_EQ(clicked, 0u);

    frame([&] { draw({}, 0); });
    EXPECT_FALSE(clicked);
    EXPECT_EQ(vertex_count(), 0u);
}

TEST_F(Controls, SearchFieldShowsTheHintAndLightsUpWithFocus) {
    std::string text;
    Response r;
    const auto draw = [&] {
        ImGui::SetCursorScreenPos({100, 100});
        r = search_field("cars", text, "Search cars", 300);
    };
    pointer(10, 10);
    frames(2, draw);
    EXPECT_TRUE(drew(scaled(rgb(0xDCDCE6), 0.35f)));
    EXPECT_TRUE(drew(rgb(0x3C465A)));
    EXPECT_FALSE(r.focused);

    pointer(200, 115);
    button(true);
    frame(draw);
    button(false);
    frames(10, draw, 0.02);
    EXPECT_TRUE(r.focused);
    EXPECT_TRUE(drew(rgb(0x00B4FF)));  // the border, lit

    ImGui::GetIO().AddInputCharactersUTF8("ks");
    frame(draw);
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(text, "ks");
    frame(draw);
    EXPECT_FALSE(drew(scaled(rgb(0xDCDCE6), 0.35f)));
}

}  // namespace
}  // namespace vd::kit
