/*
 * Checks the sums that lay out the library page and what its actions do to the App, without
 * drawing a frame. The layout tests pass widths and counts to plain functions and compare the
 * results with worked numbers. The action tests start from a fresh App, hand a LibraryAction to
 * apply_library_action and read back the session, the page, the star list or the folder note.
 * Files go into a temporary folder, and FakeOs records which folders were opened. Steps inside a
 * test build on each other: a second star undoes the first, and a good folder has to follow a
 * failed one.
 */
#include "app/library/library_actions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "app/media/media_lists.h"
#include "games/assetto_corsa/content/content_lists.h"
#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"

namespace vd::app {
namespace {

TEST(LibraryGrid, FitsCardsOfAtLeastTwoColumnsToTheWidth) {
    struct Case {
        float column;
        std::size_t columns;
        float width, height;
    } cases[] = {
        {440, 2, 208, 172.48f},          // W = 430
        {660, 3, 207.3333f, 172.1067f},  // W = 650
        {220, 2, 98, 110.88f},           // too narrow for two 200-point cards: still two
        {1010, 4, 239.5f, 190.12f},      // W = 1000
    };
    for (const Case& c : cases) {
        const GridGeometry grid = library_grid(c.column, 9);
        EXPECT_EQ(grid.columns, c.columns) << c.column;
        EXPECT_NEAR(grid.card_width, c.width, 1e-3) << c.column;
        EXPECT_NEAR(grid.card_height, c.height, 1e-3) << c.column;
    }
    // Rows round up, so the fifth card gets a third row to itself, and an empty list has no rows
    // rather than one blank one.
    EXPECT_EQ(library_grid(440, 5).rows, 3u);
    EXPECT_EQ(library_grid(440, 0).rows, 0u);

    struct ShotCase {
        float width;
        std::size_t columns;
        float tile_width, tile_height;
    } shots[] = {{600, 2, 289, 162.5625f}, {1000, 3, 322, 181.125f}, {100, 2, 39, 21.9375f}};
    for (const ShotCase& c : shots) {
        const ScreenshotGrid grid = screenshot_grid(c.width, 7);
        EXPECT_EQ(grid.columns, c.columns) << c.width;
        EXPECT_NEAR(grid.tile_width, c.tile_width, 1e-3) << c.width;
        EXPECT_NEAR(grid.tile_height, c.tile_height, 1e-3) << c.width;
        EXPECT_EQ(grid.rows, (7 + c.columns - 1) / c.columns) << c.width;
    }
}

// The fallback order is the page's own selection, then the DRIVE choice, then the first entry,
// each taken only if it lies inside the list. An empty list has to give none, because even index 0
// would be out of range there.
TEST(LibraryActions, DetailChoiceStaysInsideTheList) {
    using Index = std::optional<std::size_t>;
    struct Case {
        const char* what;
        Index selected, chosen;
        std::size_t count;
        Index want;
    } cases[] = {
        {"kept", 1, 2, 3, 1},
        {"nothing picked: the DRIVE choice", {}, 2, 5, 2},
        {"nothing picked or chosen: the first", {}, {}, 5, 0},
        {"a shorter catalogue: the DRIVE choice", 7, 1, 3, 1},
        {"a shorter catalogue, DRIVE's choice gone too: the first", 7, 9, 3, 0},
        {"an empty catalogue", 0, 0, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(repaired_choice(c.selected, c.chosen, c.count), c.want) << c.what;
}

TEST(LibraryActions, DriveItTakesTheShownLiveryAndMakesTheDrivePageRelist) {
    // The livery's name is the folder that holds the preview, with either kind of slash. A bare
    // file name has no such folder and gives an empty name.
    EXPECT_EQ(preview_livery("/g/content/cars/c/skins/red_01/preview.jpg"), "red_01");
    EXPECT_EQ(preview_livery("C:\\g\\content\\cars\\c\\skins\\blue\\preview.png"), "blue");
    EXPECT_EQ(preview_livery("preview.png"), "");

    App app;
    app.session.skin = "old";
    app.drive_page.liveries.car_id = "c";
    // The pick shows index 1, so red_01 has to win over blue, the first in the list.
    app.library.livery_pick = DetailLiveries{
        "c", {"/g/content/cars/c/skins/blue/preview.jpg", "/g/content/cars/c/skins/red_01/preview.png"}, 1};
    apply_library_action(app, {LibraryAction::Kind::DriveCar, 4, {}});
    EXPECT_EQ(app.session.skin, "red_01");
    // An emptied car_id no longer matches the car, which is what makes the DRIVE page read its
    // liveries again.
    EXPECT_EQ(app.drive_page.liveries.car_id, "");
    EXPECT_EQ(app.chosen_car, 4u);
    EXPECT_EQ(app.page, Page::Drive);

    // A car without livery previews keeps the DRIVE page's livery and its list.
    App plain;
    plain.session.skin = "old";
    plain.drive_page.liveries.car_id = "c";
    plain.library.livery_pick = DetailLiveries{"c", {}, 0};
    apply_library_action(plain, {LibraryAction::Kind::DriveCar, 2, {}});
    EXPECT_EQ(plain.session.skin, "old");
    EXPECT_EQ(plain.drive_page.liveries.car_id, "c");
    EXPECT_EQ(plain.chosen_car, 2u);
    EXPECT_EQ(plain.page, Page::Drive);

    App garage;
    apply_library_action(garage, {LibraryAction::Kind::OpenGarage, 3, {}});
    EXPECT_EQ(garage.chosen_car, 3u);
    EXPECT_EQ(garage.page, Page::Garage);
    App circuit;
    apply_library_action(circuit, {LibraryAction::Kind::DriveLayout, 5, {}});
    EXPECT_EQ(circuit.chosen_track, 5u);
    EXPECT_EQ(circuit.page, Page::Drive);
}

TEST(LibraryActions, StarsALayoutUnderItsKeyAndSavesIt) {
    EXPECT_EQ(ac::track_star_key({"monza", "gp", "Monza GP", "", 0, 0}), "monza/gp");
    EXPECT_EQ(ac::track_star_key({"imola", "", "Imola", "", 0, 0}), "imola");

    platform::TempFolder data;
    App app;
    app.data_folder = data.path();
    // The index is 0 in all these actions although the circuits differ, so the star has to be
    // found by the key text alone.
    apply_library_action(app, {LibraryAction::Kind::StarLayout, 0, "monza/gp"});
    apply_library_action(app, {LibraryAction::Kind::StarLayout, 0, "imola"});
    EXPECT_EQ(app.kept.starred_tracks, (std::vector<std::string>{"monza/gp", "imola"}));
    apply_library_action(app, {LibraryAction::Kind::StarLayout, 0, "monza/gp"});
    EXPECT_EQ(app.kept.starred_tracks, (std::vector<std::string>{"imola"}));
    EXPECT_EQ(kept::load_settings(data.path()).starred_tracks, (std::vector<std::string>{"imola"}));

    // A save that fails leaves the star changed in memory.
    App unsaved;
    // A regular file stands where a parent folder would be needed, so the settings cannot be
    // written below it.
    unsaved.data_folder = data.write("a-file", "x") + "/below";
    apply_library_action(unsaved, {LibraryAction::Kind::StarLayout, 0, "spa"});
    EXPECT_EQ(unsaved.kept.starred_tracks, (std::vector<std::string>{"spa"}));
}

TEST(LibraryActions, AFailedShowTheFolderLeavesANoteTheNextGoodOneClears) {
    platform::TempFolder root;
    platform::FakeOs os;
    App app;
    app.os = &os;
    const std::string folder = root / "content/tracks/monza";
    apply_library_action(app, {LibraryAction::Kind::OpenFolder, 0, folder});
    EXPECT_EQ(app.library.folder_message, folder + " is not there");
    EXPECT_TRUE(os.opened().empty());

    root.make_folder("content/tracks/monza");
    apply_library_action(app, {LibraryAction::Kind::OpenFolder, 0, folder});
    EXPECT_EQ(app.library.folder_message, std::nullopt);
    EXPECT_EQ(os.opened(), (std::vector<std::string>{folder}));
}

TEST(LibraryLayout, TheDetailColumnAndTheSearchGiveWayAsThePageNarrows) {
    // The page's width at 900, 1280 and 2560 points of window.
    EXPECT_EQ(library_columns(624), (LibraryColumns{false, 624}));
    // The list gets what the detail column and the gap leave over. The next check sits exactly on
    // the narrowest width that still holds both.
    EXPECT_EQ(library_columns(1004), (LibraryColumns{true, 1004 - k_detail_gap - k_detail_width}));
    EXPECT_EQ(library_columns(k_library_list_min_width + k_detail_gap + k_detail_width).side_by_side, true);
    EXPECT_GE(library_grid(library_columns(1004).list_width, 10).card_width, 180);

    // The five view choices take about 520 points.
    EXPECT_EQ(library_search_place(624, 520), (SearchPlace{true, 270}));
    EXPECT_EQ(library_search_place(1004, 520), (SearchPlace{false, 270}));
    // The search gets the space right of the choices less a 10 point gap, at most 270: 760 - 520 -
    // 10 = 230 still fits beside them, while 624 leaves only 94 and sends it to its own row.
    EXPECT_EQ(library_search_place(760, 520), (SearchPlace{false, 230}));
    EXPECT_EQ(library_search_place(200, 520), (SearchPlace{true, 200}));
}

}  // namespace
}  // namespace vd::app
