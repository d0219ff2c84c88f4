/*
 * Checks the wording and click functions behind the setup list by calling them directly, with no
 * window or frame. The tests compare exact strings or row indexes, mostly from small tables. The
 * click test holds one row rectangle still and moves the pointer, so it pins the chip's place as
 * well as which field the click fills.
 */
#include "app/garage/setup_rows.h"

#include <gtest/gtest.h>

#include <vector>

namespace vd::app {
namespace {

TEST(GaragePage, SecondLineNamesThePlace) {
    const std::vector<ac::TrackEntry> layouts{
        ac::TrackEntry{"spa", "", "Spa - GP", "", 0, 0},
        ac::TrackEntry{"spa", "short", "Spa - Short", "", 0, 0},
        ac::TrackEntry{"monza", "", "Monza", "", 0, 0},
    };
    // The two spa layouts share a folder, and the expected text is the part of their names before
    // the dash. A folder that no layout has, such as nordschleife, comes back as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"downloaded", "downloaded"}, {"generic", "Any circuit"},       {"spa", "Spa"},
        {"monza", "Monza"},           {"nordschleife", "nordschleife"},
    };
    for (auto& [folder, want] : cases)
        EXPECT_EQ(saved_setup_place(ac::SavedSetup{"", "x", folder, 0}, layouts), want) << folder;
}

TEST(GaragePage, CountsReadInTheRightNumber) {
    EXPECT_EQ(setup_count_text(0), "No setups saved yet");
    EXPECT_EQ(setup_count_text(1), "1 setup");
    EXPECT_EQ(setup_count_text(12), "12 setups");
    EXPECT_EQ(differences_label("race", 0), "Against race  \u00b7  0 differences");
    EXPECT_EQ(differences_label("race", 1), "Against race  \u00b7  1 difference");
    EXPECT_EQ(differences_label("race", 2), "Against race  \u00b7  2 differences");
}

TEST(GaragePage, VsChipTakesTheClicksInsideIt) {
    const ImRect row(0, 100, 292, 164);  // the chip: 38 x 24 centred on (262, 132)
    struct Case {
        std::optional<std::size_t> loaded;
        ImVec2 pointer;
        std::optional<std::size_t> chosen;
        std::optional<std::size_t> compare;
    };
    // The chip spans x 243 to 281 and y 120 to 144, so (244, 121) is just inside its corner while
    // x 242 and y 145 are just outside. Row 3 is under test, and each case fills exactly one of
    // the two fields.
    const Case cases[] = {
        {0, ImVec2(262, 132), std::nullopt, 3},
        {0, ImVec2(244, 121), std::nullopt, 3},
        {0, ImVec2(242, 132), 3, std::nullopt},             // just left of the chip
        {0, ImVec2(262, 145), 3, std::nullopt},             // below it
        {std::nullopt, ImVec2(262, 132), 3, std::nullopt},  // nothing loaded: no chip
        {3, ImVec2(262, 132), 3, std::nullopt},             // the loaded row has none
    };
    for (const Case& c : cases) {
        SetupRowClick click = setup_row_click(row, c.pointer, c.loaded, 3);
        EXPECT_EQ(click.chosen, c.chosen) << c.pointer.x << "," << c.pointer.y;
        EXPECT_EQ(click.compare, c.compare) << c.pointer.x << "," << c.pointer.y;
    }
}

}  // namespace
}  // namespace vd::app
