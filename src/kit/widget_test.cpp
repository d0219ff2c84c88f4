/*
 * Checks the text helpers, the animated values and the opacity stack against measured widths and
 * chosen frame times. The text tests derive their limits from text_size, so they don't depend on
 * the fonts' exact metrics. The animation tests drive the same id through successive frames, since
 * the values live between frames and move by each frame's time.
 */
#include "kit/widget.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "support/widget_test_gui.h"

namespace vd::kit {
namespace {

class Animation : public WidgetGui {};
class TextFit : public WidgetGui {};

// Cuts a name at several widths and measures each result again with the same style.
TEST_F(TextFit, ALongNameEndsWithAnEllipsisAfterAWholeCharacter) {
    const TextStyle style{Family::Proportional, 15.0f};
    // Mixes one-byte letters with characters of two and three bytes in UTF-8, so a cut at an
    // arbitrary byte could split one.
    const std::string name = "GT3 Drift Fun \u2139 9638 \u00dcberland \u65e5\u672c \u2605\u2605\u2605";
    const float whole = text_size(name, style).x;
    EXPECT_EQ(fitted_text(name, style, whole), name);
    for (float width : {whole - 1, whole * 0.5f, 40.0f}) {
        const std::string fitted = fitted_text(name, style, width);
        EXPECT_TRUE(fitted.ends_with("\u2026")) << width;
        EXPECT_TRUE(is_valid_utf8(fitted)) << width;
        EXPECT_LE(text_size(fitted, style).x, width);
        // The ellipsis takes three bytes in UTF-8; without them the result must be an unaltered
        // start of the name.
        EXPECT_TRUE(name.starts_with(fitted.substr(0, fitted.size() - 3))) << fitted;
        EXPECT_FALSE(fitted.substr(0, fitted.size() - 3).ends_with(' ')) << fitted;  // no space before it
    }
    EXPECT_EQ(fitted_text(name, style, 1.0f), "\u2026");  // no room: the ellipsis alone
}

TEST_F(TextFit, WrappedLinesStopAtTheirMostWithAnEllipsis) {
    const TextStyle style{Family::Proportional, 15.0f};
    const std::string text = "Porsche 911 GT3 Cup Carrera Cup Deutschland Edition Michelin";
    // Two points of slack let the first four words fit whatever the rounding, but leave no room
    // for the fifth.
    const float width = text_size("Porsche 911 GT3 Cup", style).x + 2;
    const auto all = wrapped_lines(text, style, width, 10);
    // With ten lines allowed nothing is cut, and three or more lines prove that the limit of two
    // below really drops text.
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all[0], "Porsche 911 GT3 Cup");  // broken between words
    const auto two = wrapped_lines(text, style, width, 2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0], all[0]);
    EXPECT_TRUE(two[1].ends_with("\u2026")) << two[1];
    EXPECT_LE(text_size(two[1], style).x, width);
    EXPECT_EQ(wrapped_lines("Spa", style, width, 2), std::vector<std::string>{"Spa"});
    EXPECT_TRUE(wrapped_lines("", style, width, 2).empty());
}

TEST_F(TextFit, PathsBreakAfterTheirSeparatorsOnly) {
    const TextStyle style{Family::Proportional, 14.0f};
    for (const std::string path : {"/home/player/.steam/steam/steamapps/compatdata/244210/pfx/drive_c/users/"
                                   "steamuser/Documents/Assetto "
                                   "Corsa/cfg/race.ini",
                                   "C:\\Users\\Player\\Documents\\Assetto Corsa\\cfg\\race.ini"}) {
        for (const float width : {90.0f, 160.0f, 300.0f}) {
            const std::string broken = path_with_breaks(path, style, width);
            std::string joined;
            std::size_t at = 0;
            // The last line has no break after it, so find gives npos and min turns that into the
            // text's end; end + 1 then passes the size and ends the loop.
            while (at <= broken.size()) {
                const std::size_t end = std::min(broken.find('\n', at), broken.size());
                const std::string line = broken.substr(at, end - at);
                if (end < broken.size()) {
                    EXPECT_TRUE(line.ends_with('/') || line.ends_with('\\')) << line;  // a folder's end
                }
                // Wider than the line only when one name is.
                if (line.substr(0, line.size() - 1).find_first_of("/\\") != std::string::npos) {
                    // A separator before the last character means the line holds at least two
                    // names and could have been broken earlier, so it has to fit.
                    EXPECT_LE(text_size(line, style).x, width) << line;
                }
                joined += line;
                at = end + 1;
            }
            // Breaks are only inserted: without them the path is the same, byte for byte.
            EXPECT_EQ(joined, path);
            EXPECT_NE(broken.find("race.ini"), std::string::npos) << broken;  // never "race." and "ini"
        }
    }
    EXPECT_EQ(path_with_breaks("not yet written", style, 10), "not yet written");
}

TEST_F(Animation, AmountsMoveLinearlyAtTheSpeedOfTheMotionSetting) {
    struct Case {
        Motion motion;
        double after;
        float want;
    };
    // Full motion covers half of 0.14 seconds in 0.07; Reduced does so in 0.035, as its whole way
    // takes half as long. Off arrives within a millisecond, and 0.2 seconds stops at 1 instead of
    // passing it.
    for (const Case& c : {Case{Motion::Full, 0.07, 0.5f}, Case{Motion::Full, 0.2, 1.0f},
                          Case{Motion::Reduced, 0.035, 0.5f}, Case{Motion::Off, 0.001, 1.0f}}) {
        looks({"Terminal", false, Corners::Soft, c.motion});
        // A fresh id for each case, since an amount kept from an earlier case would not start at
        // the flag.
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
    // This frame only brings the new target; the glide starts here from 100, and the next frame's
    // 0.1 seconds are half its way.
    frame([&] { v = animate_value(1, 200.0f, 0.2f); });
    frame([&] { v = animate_value(1, 200.0f, 0.2f); }, 0.1);
    EXPECT_NEAR(v, 150.0f, 1e-3f);
    frame([&] { v = animate_value(1, 100.0f, 0.2f); }, 0.05);  // turns back from 175
    frame([&] { v = animate_value(1, 100.0f, 0.2f); }, 0.1);
    // Half of the new glide from 175 to 100: 175 - 75 * 0.5. Starting again from 200 would give
    // 150.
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
            // The inner scope fades by the product, 0.5 * 0.5, not by its own value alone.
            EXPECT_EQ(paint_colour(c), straight_rgba32(scaled(c, 0.25f)));
        }
        EXPECT_FLOAT_EQ(current_opacity(), 0.5f);
    });
}

}  // namespace
}  // namespace vd::kit
