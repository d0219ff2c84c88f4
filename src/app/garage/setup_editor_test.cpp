/*
 * Checks the editor's numbers and texts with no window or drawing. Plain tests cover value texts,
 * reversed ranges and the heading and footer lines. The `Apply` fixture holds a small tyre and
 * wing sheet, on which suggestions are applied and the counts, message, tabs and labels are read
 * back together. Each fixture test starts with edits equal to the loaded values, so a change it
 * counts is one it made itself.
 */
#include "app/garage/setup_editor.h"

#include <gtest/gtest.h>

namespace vd::app {
namespace {

// The key doubles as the name, which is why `suggestion_pieces` prints keys in these tests.
ac::SetupItem item(std::string key, std::string tab, double min, double max, double step) {
    return ac::SetupItem{key, key, std::move(tab), min, max, step, true};
}

TEST(SetupEditor, ValueTexts) {
    struct Case {
        ac::SetupItem item;
        double x;
        bool taken_as_step;
        const char* want;
    };
    // Covers a fractional step, a whole step, clicks counted from a minimum other than zero, and a
    // step of 0, which must not divide.
    const Case cases[] = {
        {item("A", "T", 0, 10, 0.5), 3.5, false, "3.5"},
        {item("A", "T", 0, 10, 1), 4, false, "4"},
        {item("A", "T", 20, 30, 1), 25, true, "click 5 of 10"},
        {item("A", "T", 20, 30, 1), 27, true, "click 7 of 10"},
        {item("A", "T", 0, 10, 0), 3, true, "click 0 of 0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(setup_value_text(c.item, c.x, c.taken_as_step), c.want) << c.x;
}

// The bounds are given as 10 and 0. Snapping must still hold 12 to 10 and -1 to 0, in line with
// the range the slider gets.
TEST(SetupEditor, AReversedRangeStillCoversItsBounds) {
    ac::SetupItem reversed = item("A", "T", 10, 0, 1);
    SetupRange range = setup_range(reversed);
    EXPECT_EQ(range.lo, 0);
    EXPECT_EQ(range.hi, 10);
    EXPECT_EQ(ac::snap_to_step(reversed, 12), 10);
    EXPECT_EQ(ac::snap_to_step(reversed, -1), 0);
}

// `WING_1` is in the sheet but has no loaded value, so it must give no tab. `PRESSURE_RF` has the
// coarse 0.5 step, on which a small suggestion can vanish.
class Apply : public testing::Test {
  protected:
    void SetUp() override {
        state.items = std::vector<ac::SetupItem>{
            item("PRESSURE_LF", "TYRES", 15, 40, 0.1),
            item("PRESSURE_RR", "TYRES", 15, 40, 0.1),
            item("PRESSURE_RF", "TYRES", 15, 40, 0.5),
            item("WING_1", "AERO", 0, 10, 1),
        };
        state.values = {
            {"PRESSURE_LF", {26.0, false}}, {"PRESSURE_RR", {25.0, false}}, {"PRESSURE_RF", {26.0, false}}};
        state.edits = {{"PRESSURE_LF", 26.0}, {"PRESSURE_RR", 25.0}, {"PRESSURE_RF", 26.0}};
    }
    GarageState state;
};

TEST_F(Apply, AddsEachChangeToTheLoadedNumber) {
    state.suggestions = {{"PRESSURE_LF", "cold", 0.5}, {"PRESSURE_RR", "hot", -0.3}};
    state.edits["PRESSURE_LF"] = 30;  // a slider move is overwritten
    // The second press shows that changes do not pile up: 26.0 + 0.5 stays 26.5 and does not
    // become 27.0.
    for (int press = 0; press < 2; ++press) {
        apply_suggestions(state);
        EXPECT_DOUBLE_EQ(state.edits["PRESSURE_LF"], 26.5);
        EXPECT_DOUBLE_EQ(state.edits["PRESSURE_RR"], 24.7);
        EXPECT_EQ(changed_count(state), 2u);
        ASSERT_TRUE(state.message);
        EXPECT_TRUE(state.message->ok);
        EXPECT_EQ(state.message->text,
                  "the engineer's change is in \u2014 save it as a new setup to drive on it");
    }
    std::vector<SetupTab> tabs = setup_tabs(state);
    ASSERT_EQ(tabs.size(), 1u);
    EXPECT_EQ(setup_tab_label(tabs[0]), "Tyres  \u00b7  2");
    EXPECT_EQ(suggestion_pieces(state), "PRESSURE_LF +0.5   \u00b7   PRESSURE_RR -0.3");
}

TEST_F(Apply, SaysWhyNothingChanged) {
    // 26.06 lies nearer to 26.0 than to 26.5, so the snapped number equals the loaded one.
    state.suggestions = {{"PRESSURE_RF", "a touch", 0.06}};
    apply_suggestions(state);
    EXPECT_DOUBLE_EQ(state.edits["PRESSURE_RF"], 26.0);
    EXPECT_EQ(changed_count(state), 0u);
    ASSERT_TRUE(state.message);
    EXPECT_FALSE(state.message->ok);
    EXPECT_NE(state.message->text.find("smaller than one click"), std::string::npos);

    // Now one suggestion has an item but no loaded value and the other has no item at all. The
    // edit left for `PRESSURE_RF` does not count as a change without its loaded value.
    state.values.erase("PRESSURE_RF");
    state.suggestions = {{"PRESSURE_RF", "a touch", 1.0}, {"PRESSURE_LR", "no such item", 1.0}};
    apply_suggestions(state);
    ASSERT_TRUE(state.message);
    EXPECT_FALSE(state.message->ok);
    EXPECT_NE(state.message->text.find("nothing to apply"), std::string::npos);
}

TEST_F(Apply, TabsFallBackToTheFirstWithValues) {
    state.tab = "AERO";  // WING_1 has no loaded value, so AERO is no tab
    std::vector<SetupTab> tabs = setup_tabs(state);
    settle_setup_tab(state, tabs);
    EXPECT_EQ(state.tab, "TYRES");
    // Only `PRESSURE_LF` counts, 27 against 26. `PRESSURE_RR` is 0.0000001 off, within the
    // tolerance, and `WING_1` has no working number to differ from.
    state.compare_values = {{"PRESSURE_LF", 27}, {"PRESSURE_RR", 25.0000001}, {"WING_1", 3}};
    EXPECT_EQ(difference_count(state), 1u);
    EXPECT_EQ(setup_tab_label(setup_tabs(state)[0]), "Tyres  \u00b7  vs 1");

    // With no loaded values there are no tabs, and the chosen one is cleared.
    state.values.clear();
    settle_setup_tab(state, setup_tabs(state));
    EXPECT_EQ(state.tab, "");
}

TEST(SetupEditor, EngineerHeadingAndFooter) {
    GarageState state;
    EXPECT_EQ(engineer_heading(state), "From your last session here");
    state.notes = family::Remembered{};
    EXPECT_EQ(engineer_heading(state), "From your last session here  \u00b7  best \u2014");
    state.notes->best_ms = 102315;
    EXPECT_EQ(engineer_heading(state), "From your last session here  \u00b7  best 1:42.315");
    // A second below ten checks the zero padding: 01.005, not 1.005.
    state.notes->best_ms = 61005;
    EXPECT_EQ(engineer_heading(state), "From your last session here  \u00b7  best 1:01.005");
    EXPECT_EQ(setup_footer_hint(0), "Move anything \u2014 the setup on disk is not touched until you save.");
    EXPECT_EQ(setup_footer_hint(3), "3 changed \u2014 saved as a new setup, beside this one.");
}

}  // namespace
}  // namespace vd::app
