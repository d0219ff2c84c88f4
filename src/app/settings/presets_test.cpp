/*
 * Checks the summary line for full, partial and empty plans, and that successive presses leave one
 * request standing.
 */
#include "app/settings/presets.h"

#include <gtest/gtest.h>

namespace vd::settings {
namespace {

TEST(PresetSummary, NamesWhatWasChosenPartedByDots) {
    struct Case {
        std::string car, track, layout;
        std::optional<std::uint32_t> hour;
        std::string summary;
    };
    // An hour of 7 is padded to "07:00", and a missing hour is not the same as hour 0, which is
    // why the field is optional.
    const Case cases[] = {
        {"ks_mazda_mx5", "spa", "gp", 7, "ks_mazda_mx5  \u00b7  spa gp  \u00b7  07:00"},
        {"", "", "", 14, "  \u00b7  14:00"},                 // the separator comes first
        {"abarth500", "", "gp", std::nullopt, "abarth500"},  // a layout without its circuit is not shown
        {"", "magione", "", std::nullopt, "magione"},
        {"", "", "", std::nullopt, "nothing was chosen when this was saved"},
    };
    for (const Case& c : cases) {
        kept::SessionPlan plan;
        plan.car = c.car;
        plan.track = c.track;
        plan.track_config = c.layout;
        plan.hour = c.hour;
        EXPECT_EQ(preset_summary(plan), c.summary);
    }
}

// One outcome is carried through all the presses, so each step also shows that the request before
// it was cleared.
TEST(PresetPresses, ABlankSaveAsksNothingAndTheLastPressWins) {
    SettingsOutcome outcome;
    // Spaces and tabs alone count as blank; the outcome must still equal a fresh one.
    press_save(" \t ", outcome);
    EXPECT_EQ(outcome, SettingsOutcome{});

    press_save("  spa evening ", outcome);
    EXPECT_EQ(outcome.save_preset_as, "spa evening");

    kept::Preset preset{"Spa", {}};
    preset.what.car = "abarth500";
    ask_for_preset(outcome, PresetPress::Use, &preset, preset.name);
    EXPECT_FALSE(outcome.save_preset_as);
    EXPECT_EQ(outcome.use_plan, preset.what);
    ask_for_preset(outcome, PresetPress::Forget, &preset, preset.name);
    EXPECT_FALSE(outcome.use_plan);
    EXPECT_EQ(outcome.forget_preset, "Spa");
}

}  // namespace
}  // namespace vd::settings
