#include "app/settings/settings_frame.h"

#include <gtest/gtest.h>

#include "art/thumbs.h"

namespace vd::app {
namespace {

TEST(PictureBehindSettings, KeepsTheCentredBandWithThePanelsAspect) {
    // A 1280 x 720 picture behind a 1000 x 500 panel: the panel is wider, so a band 0.889 of its height.
    const ImVec4 wide = art::cover_uv(1280, 720, 1000, 500);
    EXPECT_FLOAT_EQ(wide.x, 0);
    EXPECT_FLOAT_EQ(wide.z, 1);
    EXPECT_NEAR(wide.w - wide.y, 0.889f, 0.001f);
    EXPECT_NEAR(wide.y, 0.0556f, 0.001f);
    // A tall panel keeps a centred band of the width; a size of zero or less keeps the whole picture.
    const ImVec4 tall = art::cover_uv(1280, 720, 500, 1000);
    EXPECT_NEAR(tall.z - tall.x, 0.5f / (1280.0f / 720.0f), 1e-5f);
    EXPECT_FLOAT_EQ(art::cover_uv(1280, 720, 0, 500).z, 1);
    EXPECT_FLOAT_EQ(art::cover_uv(1280, -1, 1000, 500).w, 1);
}

TEST(SettingsMachineCheck, StartsOnTheSecondFrameAndAgainOnlyForAnotherFolder) {
    using Checked = std::optional<std::optional<std::string>>;
    const std::optional<std::string> game = "/games/ac";
    struct Case {
        bool was_settings;
        Checked checked;
        std::optional<std::string> current;
        bool due;
    };
    const Case cases[] = {
        {false, std::nullopt, game, false},                       // the page's first frame
        {true, std::nullopt, game, true},                         // its second: never checked
        {true, std::nullopt, std::nullopt, true},                 // never checked, no game either
        {true, Checked(game), game, false},                       // same folder
        {true, Checked(std::string("/games/ac/")), game, false},  // same, component by component
        {true, Checked(std::string("/games/other")), game, true},
        {true, Checked(std::optional<std::string>()), std::nullopt, false},  // two absent folders
        {true, Checked(std::optional<std::string>()), game, true},
        {true, Checked(game), std::nullopt, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(machine_check_due(c.was_settings, c.checked, c.current), c.due)
            << c.was_settings << " " << (c.checked ? c.checked->value_or("none") : "never") << " "
            << c.current.value_or("none");
    }
}

TEST(LooksFollowUp, ADragMovesTheZoomAndSavesAndBuildsOnceOnRelease) {
    bool held = false;
    settings::SettingsOutcome quiet;
    EXPECT_EQ(looks_follow_up(quiet, held), LooksFollowUp{});

    settings::SettingsOutcome changed;
    changed.looks_changed = true;
    EXPECT_EQ(looks_follow_up(changed, held), (LooksFollowUp{true, true, true, true}));
    EXPECT_FALSE(held);

    settings::SettingsOutcome dragged = changed;
    dragged.zoom_dragging = true;
    const LooksFollowUp while_dragging{false, true, false, true};
    EXPECT_EQ(looks_follow_up(dragged, held), while_dragging);
    EXPECT_TRUE(held);
    settings::SettingsOutcome held_still;  // held on one step: nothing new
    held_still.zoom_dragging = true;
    EXPECT_EQ(looks_follow_up(held_still, held), LooksFollowUp{});
    EXPECT_EQ(looks_follow_up(dragged, held), while_dragging);

    // Let go: one save and one build.
    EXPECT_EQ(looks_follow_up(quiet, held), (LooksFollowUp{true, false, true, false}));
    EXPECT_FALSE(held);
    EXPECT_EQ(looks_follow_up(quiet, held), LooksFollowUp{});
}

}  // namespace
}  // namespace vd::app
