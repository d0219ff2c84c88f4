#include "kit/widget.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "support/widget_test_gui.h"

namespace vd::kit {
namespace {

class Animation : public WidgetGui {};
class TextFit : public WidgetGui {};

TEST_F(TextFit, ALongNameEndsWithAnEllipsisAfterAWholeCharacter) {
    const TextStyle style{Family::Proportional, 15.0f};
    const std::string name = "GT3 Drift Fun \u2139 9638 \u00dcberland \u65e5\u672c \u2605\u2605\u2605";
    const float whole = text_size(name, style).x;
    EXPECT_EQ(fitted_text(name, style, whole), name);
    for (float width : {whole - 1, whole * 0.5f, 40.0f}) {
        const std::string fitted = fitted_text(name, style, width);
        EXPECT_TRUE(fitted.ends_with("\u2026")) << width;
        EXPECT_TRUE(is_valid_utf8(fitted)) << width;
        EXPECT_LE(text_size(fitted, style).x, width);
        EXPECT_TRUE(name.starts_with(fitted.substr(0, fitted.size() - 3))) << fitted;
        EXPECT_FALSE(fitted.substr(0, fitted.size() - 3).ends_with(' ')) << fitted;  // no space before it
    }
    EXPECT_EQ(fitted_text(name, style, 1.0f), "\u2026");  // no room: the ellipsis alone
}

TEST_F(Animation, AmountsMoveLinearlyAtTheSpeedOfTheMotionSetting) {
    struct Case {
        Motion motion;
        double after;
        float want;
    };
    for (const Case& c : {Case{Motion::Full, 0.07, 0.5f}, Case{Motion::Full, 0.2, 1.0f},
                          Case{Motion::Reduced, 0.035, 0.5f}, Case{Motion::Off, 0.001, 1.0f}}) {
        looks({"Terminal", false, Corners::Soft, c.motion});
        const ImGuiID id = static_cast<ImGuiID>(c.after * 1e6) + static_cast<ImGuiID>(c.motion);
        float v = -1;
        frame([&] { v = animate_amount(id, false, 0.14f); });
        EXPECT_EQ(v, 0.0f);  // first seen: where the flag is
        frame([&] { v = animate_amount(id, true, 0.14f); }, c.after);
        EXPECT_NEAR(v, c.want, 1e-4f);
    }
}

TEST_F(Animation, ValuesGlideFromWhereTheyAreToANewTarget) {
    float v = 0;
    frame([&] { v = animate_value(1, 100.0f, 0.2f); });
    EXPECT_EQ(v, 100.0f);
    frame([&] { v = animate_value(1, 200.0f, 0.2f); });
    frame([&] { v = animate_value(1, 200.0f, 0.2f); }, 0.1);
    EXPECT_NEAR(v, 150.0f, 1e-3f);
    frame([&] { v = animate_value(1, 100.0f, 0.2f); }, 0.05);  // turns back from 175
    frame([&] { v = animate_value(1, 100.0f, 0.2f); }, 0.1);
    EXPECT_NEAR(v, 137.5f, 1e-3f);
    frame([&] { v = animate_value(1, 100.0f, 0.2f); }, 0.2);
    EXPECT_EQ(v, 100.0f);
}

TEST_F(Animation, OpacityScopesMultiply) {
    frame([&] {
        const Colour c = rgb(0x00B4FF);
        EXPECT_EQ(paint_colour(c), straight_rgba32(c));
        OpacityScope half(0.5f);
        {
            OpacityScope again(0.5f);
            EXPECT_FLOAT_EQ(current_opacity(), 0.25f);
            EXPECT_EQ(paint_colour(c), straight_rgba32(scaled(c, 0.25f)));
        }
        EXPECT_FLOAT_EQ(current_opacity(), 0.5f);
    });
}

}  // namespace
}  // namespace vd::kit
