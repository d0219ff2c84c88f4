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
    EXPECT_FALSE(palette_is_current("Terminal", ""));
    EXPECT_FALSE(palette_is_current("Paper", "Terminal"));
    // Only ASCII letters fold: a dotless or accented spelling is another name.
    EXPECT_FALSE(palette_is_current("Paper", "P\u00c1PER"));
}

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
    EXPECT_EQ(kept.palette, "Terminal");
    EXPECT_FALSE(kept.calm);
}

TEST(Appearance, PaletteCardsShareTheRowAndKeep150PointsWhenNarrow) {
    const PaletteRow wide = palette_row(1012);  // W 1000: (1000 - 48) / 5
    EXPECT_FLOAT_EQ(wide.row_width, 1000);
    EXPECT_FLOAT_EQ(wide.card_width, 190.4f);
    EXPECT_FLOAT_EQ(wide.lefts[4], 4 * (190.4f + 12));

    const PaletteRow narrow = palette_row(500);
    EXPECT_FLOAT_EQ(narrow.card_width, 150);
    EXPECT_GT(narrow.lefts[4] + narrow.card_width, narrow.row_width);  // runs past the right edge
}

TEST(Appearance, SizeReadsAsAWholePercentage) {
    EXPECT_EQ(zoom_percent(1.0f), "100%");
    EXPECT_EQ(zoom_percent(0.8f), "80%");
    EXPECT_EQ(zoom_percent(1.05f), "105%");
    EXPECT_EQ(zoom_percent(1.4f), "140%");
}

class AppearanceView : public kit::WidgetGui {
  protected:
    void draw() {
        outcome = {};
        ImGui::SetCursorScreenPos({20, 20});
        draw_appearance(kept, outcome);
    }
    // Clicks at (x, y) over three frames; the outcome of the frame with the release is kept.
    void click(float x, float y) {
        pointer(x, y);
        frame([&] { draw(); });
        button(true);
        frame([&] { draw(); });
        button(false);
        frame([&] { draw(); });
    }

    kept::Settings kept;
    SettingsOutcome outcome;
};

TEST_F(AppearanceView, AClickOnACardPicksItsPaletteAndOnlyAChangeIsReported) {
    frames(40, [&] { draw(); });  // the cards' entrance is over
    EXPECT_FALSE(outcome.looks_changed);

    // 800 wide, the cards inside the palette's frame (18 in from each side, the row's own margin its
    // right one), cards of 150 and more; the second one is Paper.
    const auto presets = kit::palette_presets();
    const PaletteRow row = palette_row(800 - 2 * ImGui::GetStyle().WindowPadding.x - 20 - 36 + 12);
    const ImVec2 second(20 + 18 + row.lefts[1] + 40, 20 + 16 + 60);
    click(second.x, second.y);
    EXPECT_TRUE(outcome.looks_changed);
    EXPECT_EQ(kept.palette, presets[1].name);

    frame([&] { draw(); });
    EXPECT_FALSE(outcome.looks_changed);

    // The palette already in use still counts as a change.
    click(second.x, second.y);
    EXPECT_TRUE(outcome.looks_changed);
}

}  // namespace
}  // namespace vd::settings
