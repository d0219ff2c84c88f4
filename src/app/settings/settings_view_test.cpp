/*
 * Checks the fixed order and texts of the strip, then plays a real click on it. The click test
 * draws strip and page body together, as the page does, and keeps the view the body was handed.
 */
#include "app/settings/settings_view.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "app/settings/settings_body.h"
#include "kit/widget.h"
#include "support/widget_test_gui.h"

namespace vd::settings {
namespace {

TEST(SettingsViews, StripOrderAndLabels) {
    std::string labels;
    for (SettingsView v : k_settings_views)
        labels += std::string(settings_view_label(v)) + "|";
    EXPECT_EQ(labels, "GAME|APPEARANCE|THIS MACHINE|FOLDERS|PRESETS|BEHAVIOUR|");
    EXPECT_EQ(shown_settings_view(SettingsView::Presets), SettingsView::Presets);
    // 6 is the first value after the last view, and 200 still fits the enumeration's one-byte
    // type.
    EXPECT_EQ(shown_settings_view(static_cast<SettingsView>(6)), SettingsView::Game);
    EXPECT_EQ(shown_settings_view(static_cast<SettingsView>(200)), SettingsView::Game);
}

class Strip : public kit::WidgetGui {};

TEST_F(Strip, AClickedLabelIsTheViewDrawnInTheSameFrame) {
    app::App app;
    // A reference into the page's state, so the strip's choice is also what the body reads from
    // the App.
    SettingsView& current = app.settings_page.view;
    EXPECT_EQ(current, SettingsView::ThisMachine);
    SettingsOutcome outcome;
    ImVec2 appearance_label{};
    SettingsView drawn = current;
    const auto draw = [&] {
        ImGui::SetCursorScreenPos({10, 10});
        draw_settings_views(k_settings_views, current);
        drawn = current;  // what the body below the strip is handed
        draw_settings_page(app, {}, outcome);
    };
    frame(draw);
    // APPEARANCE is the second label: right of GAME.
    const float game_width = kit::text_size("GAME", {kit::Family::Proportional, 12.0f}).x + 12;
    // Across: the start at 10, GAME's width, the gap of 10, then 20 into the label. Down: the
    // start, the spacer of 4 and half of the 26 height.
    appearance_label = {10 + game_width + 10 + 20, 10 + 4 + 13};
    pointer(appearance_label.x, appearance_label.y);
    frame(draw);
    button(true);
    frame(draw);
    button(false);
    frame(draw);
    EXPECT_EQ(current, SettingsView::Appearance);
    EXPECT_EQ(drawn, SettingsView::Appearance);
}

}  // namespace
}  // namespace vd::settings
