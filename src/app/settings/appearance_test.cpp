/*
 * Checks the rules behind the look settings as plain functions, then drives the drawn view with a
 * simulated pointer. The fixture keeps one settings record across frames, so a click's effect on
 * it lasts, while the outcome is cleared before each draw and tells only of the latest frame. The
 * click tests let the cards settle first, then aim either at a position worked out from
 * palette_row or at the rectangles the view reported.
 */
#include "app/settings/appearance.h"

#include <gtest/gtest.h>

#include "kit/palettes.h"
#include "support/widget_test_gui.h"

namespace vd::settings {
namespace {

TEST(Appearance, TheCurrentPaletteIsMatchedIgnoringAsciiCaseOnly) {
    EXPECT_TRUE(palette_is_current("Terminal", "Terminal"));
    EXPECT_TRUE(palette_is_current("Terminal", "tERMINAL"));
    EXPECT_FALSE(palette_is_current("Terminal", "Terminal "));
    // An empty stored name picks no preset; it does not fall back to the first.
    EXPECT_FALSE(palette_is_current("Terminal", ""));
    EXPECT_FALSE(palette_is_current("Paper", "Terminal"));
    // Only ASCII letters fold: a dotless or accented spelling is another name.
    EXPECT_FALSE(palette_is_current("Paper", "P\u00c1PER"));
}

// Fields outside the looks are filled in too, so a reset that replaced the whole record would lose
// the preset, the companion and the starred car.
TEST(Appearance, BackToHowItCameResetsTheSixLookFieldsOnly) {
    kept::Settings kept;
    kept.palette = "Paper";
    kept.zoom = 1.3f;
    kept.calm = true;
    kept.monospace = true;
    kept.corners = Corners::Round;
    kept.motion = Motion::Off;
    kept.full_screen = false;
    kept.check_for_updates = false;
    kept.presets.push_back({"spa evening", {}});
    kept.companions.push_back({"Dash", "/opt/dash", "", 0.0f, true, true});
    kept.starred_cars = {"ks_mazda_mx5_cup"};

    // Copied before the reset, with only the six looks replaced; comparing whole records then
    // catches any other field that was touched.
    kept::Settings expected = kept;
    const kept::Settings defaults = kept::default_kept();
    expected.palette = defaults.palette;
    expected.zoom = defaults.zoom;
    expected.calm = defaults.calm;
    expected.monospace = defaults.monospace;
    expected.corners = defaults.corners;
    expected.motion = defaults.motion;

    reset_looks(kept);
    EXPECT_EQ(kept, expected);
    // Written out as literals, because comparing with the defaults alone would pass whatever they
    // were.
    EXPECT_EQ(kept.palette, "Terminal");
    EXPECT_FALSE(kept.calm);
}

TEST(Appearance, PaletteCardsShareTheRowAndWrapRatherThanRunPastItsEdge) {
    const PaletteRow wide = palette_row(1012);  // W 1000: (1000 - 48) / 5, on one line
    EXPECT_FLOAT_EQ(wide.row_width, 1000);
    EXPECT_FLOAT_EQ(wide.card_width, 190.4f);
    // The fifth card starts at 809.6 and ends at 1000, exactly the row's edge.
    EXPECT_FLOAT_EQ(wide.lefts[4], 4 * (190.4f + 12));
    EXPECT_FLOAT_EQ(wide.row_height, 132);

    const PaletteRow narrow = palette_row(500);  // three and two, 150 and more each
    EXPECT_FLOAT_EQ(narrow.card_width, (488 - 24) / 3.0f);
    // Index 3 is the first card of the second line, so it goes back to the left edge.
    EXPECT_FLOAT_EQ(narrow.lefts[3], 0);
    EXPECT_FLOAT_EQ(narrow.tops[3], 132 + 12);
    EXPECT_FLOAT_EQ(narrow.row_height, 2 * 132 + 12);

    // The widths run through the column counts: 172 gives one column of 160, 330 two of 153, 700
    // three of 221.33 although four would fit, and 2400 five of 468.
    for (const float available : {172.0f, 330.0f, 500.0f, 700.0f, 1012.0f, 2400.0f}) {
        SCOPED_TRACE(available);
        const PaletteRow row = palette_row(available);
        EXPECT_GE(row.card_width, 150);
        for (std::size_t i = 0; i < row.lefts.size(); ++i) {
            // The small allowance is for float rounding, since stretched cards end right on the
            // row's edge.
            EXPECT_LE(row.lefts[i] + row.card_width, row.row_width + 0.01f) << i;
            EXPECT_LE(row.tops[i] + 132, row.row_height) << i;
            for (std::size_t j = 0; j < i; ++j) {
                // Card j comes before card i in reading order, so being left of it or above it are
                // the only ways to be clear of it.
                const bool apart =
                    row.lefts[j] + row.card_width <= row.lefts[i] || row.tops[j] + 132 <= row.tops[i];
                EXPECT_TRUE(apart) << j << " and " << i;
            }
        }
    }
}

// 1.05f lies just under its decimal value, so this also pins rounding against cutting off.
TEST(Appearance, SizeReadsAsAWholePercentage) {
    EXPECT_EQ(zoom_percent(1.0f), "100%");
    EXPECT_EQ(zoom_percent(0.8f), "80%");
    EXPECT_EQ(zoom_percent(1.05f), "105%");
    EXPECT_EQ(zoom_percent(1.4f), "140%");
}

// Holds the settings, outcome and layout between frames, as the view itself is handed them anew on
// each call.
class AppearanceView : public kit::WidgetGui {
  protected:
    void draw() {
        outcome = {};
        ImGui::SetCursorScreenPos({20, 20});
        if (view_width > 0) {
            // The child window limits the width the view sees, which is what makes the cards wrap.
            ImGui::BeginChild("view", {view_width, 600});
            draw_appearance(kept, outcome, &layout);
            ImGui::EndChild();
        } else {
            draw_appearance(kept, outcome, &layout);
        }
    }
    // Clicks at (x, y) over three frames; the outcome of the frame with the release is kept.
    void click(float x, float y) {
        // The pointer rests for a frame before the press, so the card is already under it when the
        // button goes down.
        pointer(x, y);
        frame([&] { draw(); });
        button(true);
        frame([&] { draw(); });
        button(false);
        frame([&] { draw(); });
    }

    kept::Settings kept;
    SettingsOutcome outcome;
    AppearanceLayout layout;
    float view_width = 0;  // 0: the whole window
};

TEST_F(AppearanceView, AClickOnACardPicksItsPaletteAndOnlyAChangeIsReported) {
    frames(40, [&] { draw(); });  // the cards' entrance is over
    EXPECT_FALSE(outcome.looks_changed);

    // 800 wide, the cards inside the palette's frame (18 in from each side, the row's own margin its
    // right one), cards of 150 and more; the second one is Paper.
    const auto presets = kit::palette_presets();
    // Repeats the view's own sum: were the window padding 8, this would pass 740, giving three
    // columns of 234.67 and a second card 246.67 from the left.
    const PaletteRow row = palette_row(800 - 2 * ImGui::GetStyle().WindowPadding.x - 20 - 36 + 12);
    const ImVec2 second(20 + 18 + row.lefts[1] + 40, 20 + 16 + 60);
    click(second.x, second.y);
    EXPECT_TRUE(outcome.looks_changed);
    EXPECT_EQ(kept.palette, presets[1].name);

    // A frame without input must clear the report, or the looks would count as changed again on
    // every frame.
    frame([&] { draw(); });
    EXPECT_FALSE(outcome.looks_changed);

    // The palette already in use still counts as a change.
    click(second.x, second.y);
    EXPECT_TRUE(outcome.looks_changed);
}

// At this width two columns make three lines, so the last card stands alone, 288 points below the
// first.
TEST_F(AppearanceView, EveryPaletteStandsInsideANarrowViewAndIsChosenByAClick) {
    view_width = 420;  // APPEARANCE's width in the smallest window
    frames(40, [&] { draw(); });
    const auto presets = kit::palette_presets();
    for (std::size_t i = 0; i < presets.size(); ++i) {
        const ImRect card = layout.palette_cards[i];
        // The view starts at x 20, so its edges are 20 and 20 plus its width.
        EXPECT_GE(card.Min.x, 20) << presets[i].name;
        EXPECT_LE(card.Max.x, 20 + view_width) << presets[i].name;
    }
    const ImVec2 contrast = layout.palette_cards.back().GetCenter();
    click(contrast.x, contrast.y);
    EXPECT_TRUE(outcome.looks_changed);
    EXPECT_EQ(kept.palette, presets.back().name);
}

}  // namespace
}  // namespace vd::settings
