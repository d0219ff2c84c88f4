/*
 * Checks the picker lists, star keys, grid geometry, card texts, chip counts and the DRIVE page's
 * bands against values worked out by hand. The list tests run over one small fixed catalogue and
 * expect indices into it, so reordering its entries changes the expected answers. A PickerList
 * carries its last inputs and answer from call to call: the pipeline test takes a new one for each
 * case, while the caching test keeps one and counts its passes. The layout test joins two
 * functions, since the lower area that drive_layout leaves must hold the rows grid_geometry makes.
 */
#include "app/cards/card_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/content_entries.h"

namespace vd::app {
namespace {

// Names run in alphabetical order, so sorting by name gives the indices 0 to 3 unchanged. The
// caching test also needs two calls to give catalogues that count as different scans although
// their contents are equal.
ac::Catalogue catalogue() {
    ac::Catalogue c;
    // The second car spells its class in lower case, so a filter that minds case would lose index
    // 1.
    c.cars = {ac::test_car("a_gt3", "Alpha", "GT3"), ac::test_car("b_gt3", "Bravo", "gt3"),
              ac::test_car("c_road", "Charlie", "street"), ac::test_car("d_gt3", "Delta", "GT3")};
    // One layout has no layout name and two share a folder, which covers both forms of star key:
    // "monza" and "spa/short".
    c.tracks = {ac::test_track("monza", "", "Monza"), ac::test_track("spa", "gp", "Spa GP"),
                ac::test_track("spa", "short", "Spa Short")};
    return c;
}

// std::span has no equality operator, so the answer is copied into a vector to be compared and
// printed.
std::vector<std::uint32_t> as_vector(std::span<const std::uint32_t> s) {
    return {s.begin(), s.end()};
}

TEST(DrivePickers, ListPipelineFiltersThenClassThenRecent) {
    const ac::Catalogue c = catalogue();
    struct Case {
        const char* name;
        std::string search;
        std::optional<std::string> car_class;
        bool recent_only;
        std::vector<std::string> recent;
        std::vector<std::uint32_t> shown;
    };
    // In the third case "l" finds Alpha, Charlie and Delta, and the class then drops Charlie,
    // which leaves {0, 3}. In the fourth "gone" matches no car and is passed over, and the order
    // comes from the recent list, not from the names: {3, 0}.
    const Case cases[] = {
        {"everything by name", "", std::nullopt, false, {}, {0, 1, 2, 3}},
        {"class ignores ASCII case", "", "gt3", false, {}, {0, 1, 3}},
        {"search then class", "l", "GT3", false, {}, {0, 3}},
        {"recent in the order last driven", "", std::nullopt, true, {"d_gt3", "gone", "a_gt3"}, {3, 0}},
        {"recent with none installed", "", std::nullopt, true, {"gone"}, {}},
        {"nothing matches", "zzz", std::nullopt, false, {}, {}},
    };
    for (const Case& k : cases) {
        // A new list for each case, so no answer is carried over from the case before.
        PickerList list;
        EXPECT_EQ(as_vector(picked_cars(list, c, k.search, ac::CarSort::Name, {}, k.car_class, k.recent_only,
                                        k.recent)),
                  k.shown)
            << k.name;
    }
    PickerList tracks;
    // "spa/short" is index 2 and "monza" index 0, so the order last driven reverses the order by
    // name.
    const std::vector<std::string> recent = {"spa/short", "monza"};
    EXPECT_EQ(as_vector(picked_tracks(tracks, c, "", ac::TrackSort::Name, {}, true, recent)),
              (std::vector<std::uint32_t>{2, 0}));
}

TEST(DrivePickers, TheListIsWorkedOutOncePerChangeOfItsInputs) {
    const ac::Catalogue c = catalogue();
    PickerList list;
    std::vector<std::string> starred;
    std::optional<std::string> car_class;
    // Five frames with the same inputs cost one pass.
    for (int frame = 0; frame < 5; ++frame)
        picked_cars(list, c, "", ac::CarSort::Name, starred, car_class, false, {});
    EXPECT_EQ(list.passes, 1u);
    // The search makes pass 2, the new star pass 3 and the class pass 4; the repeated last call
    // adds none.
    picked_cars(list, c, "b", ac::CarSort::Name, starred, car_class, false, {});
    starred.push_back("c_road");
    picked_cars(list, c, "b", ac::CarSort::Name, starred, car_class, false, {});
    car_class = "gt3";
    picked_cars(list, c, "b", ac::CarSort::Name, starred, car_class, false, {});
    picked_cars(list, c, "b", ac::CarSort::Name, starred, car_class, false, {});
    EXPECT_EQ(list.passes, 4u);
    // Equal contents are not enough to keep the old answer: another scan's catalogue makes pass 5.
    ac::Catalogue rescanned = catalogue();
    picked_cars(list, rescanned, "b", ac::CarSort::Name, starred, car_class, false, {});
    EXPECT_EQ(list.passes, 5u);
}

TEST(DrivePickers, StarKeys) {
    const ac::Catalogue c = catalogue();
    const std::vector<std::string> keys = {"monza", "spa/short"};
    EXPECT_TRUE(list_holds_track(keys, c.tracks, 0));
    EXPECT_FALSE(list_holds_track(keys, c.tracks, 1));
    EXPECT_TRUE(list_holds_track(keys, c.tracks, 2));
    // Index 9 is past the three layouts, so the empty key is looked for, and `keys` does not hold
    // it.
    EXPECT_FALSE(list_holds_track(keys, c.tracks, 9));
}

TEST(DrivePickers, GridsKeepTwoColumnsHoweverNarrow) {
    struct Case {
        float width;
        std::size_t items;
        float pitch;
        std::size_t columns;
        std::size_t rows;
    };
    // Four pitches of 244 less one gap of 14 take 962 points, so a width of 961 falls one short
    // and gives three columns. Rows round up: 10 items in 4 columns need 3 rows, and no items need
    // none.
    const Case cases[] = {{100, 5, k_car_card_pitch, 2, 3},
                          {1000, 10, k_car_card_pitch, 4, 3},
                          {1000, 10, k_track_card_pitch, 4, 3},
                          {961, 4, k_track_card_pitch, 3, 2},
                          {2000, 0, k_car_card_pitch, 8, 0}};
    for (const Case& k : cases) {
        const GridGeometry grid = grid_geometry(k.width, k.items, k.pitch);
        EXPECT_EQ(grid.columns, k.columns) << k.width;
        EXPECT_EQ(grid.rows, k.rows) << k.width;
        // 0.56 is the default picture aspect and 56 the height of the text under the picture.
        EXPECT_NEAR(grid.card_height, grid.card_width * 0.56f + 56, 0.01f);
    }
}

TEST(DrivePickers, CardTexts) {
    EXPECT_EQ(car_subtitle(ac::test_car("x", "X", "gt3", 500.4f)),
              "gt3  \u00b7  500 hp");  // as the car spells it
    // An empty class leaves the separator standing in front of the power.
    EXPECT_EQ(car_subtitle(ac::test_car("x", "X", "", 90)), "  \u00b7  90 hp");
    EXPECT_EQ(car_subtitle(ac::test_car("x", "X", " 1.5L Sports ", 90)), "1.5L Sports  \u00b7  90 hp");
    EXPECT_EQ(track_subtitle(ac::test_track("spa", "", "Spa", "Belgium", 7004)), "Belgium  \u00b7  7.00 km");
    // A length of zero drops both the separator and the length.
    EXPECT_EQ(track_subtitle(ac::test_track("monza", "", "Monza", "Italy", 0)), "Italy");
}

TEST(DrivePickers, ClassChipsThatDoNotFitGoBehindAMoreChip) {
    // Each case looks at the first `count` of these widths. Three chips take 60 * 3 + 6 * 2 = 192
    // points, which is why 192 fits them all and 191 does not.
    const std::vector<float> seven(7, 60.0f);
    struct Case {
        std::size_t count;
        float room;
        std::size_t shown;
    } cases[] = {
        {3, 400, 3},   // all fit: no "+N"
        {3, 192, 3},   // exactly
        {3, 191, 2},   // one short: two beside the 30-point "+1" (60 + 6 + 60 + 6 + 30)
        {7, 1000, 5},  // room for all, but five at most: the rest behind "+2"
        {7, 90, 0},    // only the "+7": one chip and "+6" would take 96
        {0, 100, 0},
    };
    for (const Case& c : cases) {
        const std::span<const float> widths(seven.data(), c.count);
        EXPECT_EQ(chips_beside_more(widths, c.room, 6, 30, 5), c.shown) << c.count << " in " << c.room;
    }
}

TEST(DriveLayout, TheHeroGivesWaySoTheLowerAreaKeepsItsRows) {
    // The page at the window's smallest size, at 1280 x 800 and at 2560 x 1440; the grid's rows as tall
    // as the cards in that width.
    struct Case {
        float width, height;
        std::size_t full_rows;
    };
    const Case cases[] = {{624, 556, 1}, {1004, 716, 2}, {2284, 1356, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        const DriveLayout layout = drive_layout(c.height);
        EXPECT_GE(layout.hero_height, 180);
        EXPECT_LE(layout.hero_height, 300);
        // The pickers' strip needs more than 36 points before the lower area begins.
        EXPECT_LT(layout.strip_top + 36, layout.lower_top);
        EXPECT_LE(layout.lower_bottom, layout.bar_top);
        EXPECT_FLOAT_EQ(layout.bar_top + k_drive_bar_height, c.height);
        // The 10 points taken off are the scroll bar's room, as in draw_card_rows.
        const GridGeometry grid = grid_geometry(c.width - 10, 40, k_car_card_pitch, k_drive_picture_aspect);
        const float row = grid.card_height + k_card_gap;
        // The gap after the last row need not be in view, so n rows need n times the row height
        // less one gap.
        EXPECT_GE(layout.lower_bottom - layout.lower_top, static_cast<float>(c.full_rows) * row - k_card_gap);
    }
}

}  // namespace
}  // namespace vd::app
