/*
 * Checks the HOME car card, the folder note for cars that share a name, and the conversion of
 * outline points. The folder note remembers flags between calls by catalogue generation, so these
 * tests depend on separately made catalogues having different generations.
 */
#include "app/cards/content_marks.h"

#include <gtest/gtest.h>

#include "app/palette.h"
#include "support/content_entries.h"

namespace vd::app {
namespace {

TEST(ContentMarks, CarCardTakesTheCarAndItsPreviewWhenTheCatalogueHasOne) {
    ac::Catalogue catalogue;
    catalogue.cars.resize(3);
    catalogue.cars[1].name = "Porsche 911 GT3 R";
    catalogue.cars[1].car_class = "GT3";
    catalogue.cars[1].power = 552.5f;
    // Two previews for three cars: index 0 has an empty entry and index 2 has no entry, and both
    // must give a card without a preview.
    catalogue.car_previews = {std::nullopt, "/ac/content/cars/gt3/skins/red/preview.jpg"};  // one short

    const auto card = car_card(catalogue, 1);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->name, "Porsche 911 GT3 R");
    // The power is shown without decimals: 552.5 comes out as 552.
    EXPECT_EQ(card->caption, "GT3  \u00b7  552 hp");
    EXPECT_EQ(card->car_index, 1u);
    EXPECT_EQ(card->preview, "/ac/content/cars/gt3/skins/red/preview.jpg");
    EXPECT_EQ(car_card(catalogue, 0)->preview, std::nullopt);
    EXPECT_EQ(car_card(catalogue, 2)->preview, std::nullopt);  // beyond the preview list
    EXPECT_FALSE(car_card(catalogue, 3));
}

TEST(ContentMarks, CarsThatShareANameAreToldApartByTheirFolders) {
    ac::Catalogue catalogue;
    // The first and third names differ only in case and in the blanks around them, so both cars
    // get their folder and the one between them gets none.
    catalogue.cars = {ac::test_car("ferrari_499p", "Ferrari 499P"),
                      ac::test_car("ks_mazda_mx5_cup", "Mazda MX-5"),
                      ac::test_car("rss_499p", " ferrari 499P ")};
    EXPECT_EQ(car_folder_note(catalogue, 0), "ferrari_499p");
    EXPECT_EQ(car_folder_note(catalogue, 1), "");
    EXPECT_EQ(car_folder_note(catalogue, 2), "rss_499p");
    EXPECT_EQ(car_folder_note(catalogue, 3), "");
    EXPECT_EQ(car_card(catalogue, 2)->folder, "rss_499p");
    PaletteIndex index;
    // The command palette finds both cars by "499" and must show the same note as the card.
    const auto entries = palette_entries("499", &catalogue, index);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].note, "rss_499p");

    // A new scan's catalogue is looked at anew.
    ac::Catalogue next;
    // Only the cars are carried over, so `next` keeps the generation it was made with. With the
    // third car renamed, the first no longer shares its name and loses its note.
    next.cars = catalogue.cars;
    next.cars[2].name = "Ferrari 499P Modificata";
    EXPECT_EQ(car_folder_note(next, 0), "");
}

TEST(ContentMarks, OutlinePointsRunAcrossAndDown) {
    // The aspect of 2 must leave the points as they are, fractions of the box.
    const ac::TrackOutline outline{{{0.0f, 0.0f}, {1.0f, 0.5f}}, 2.0f};
    const auto points = outline_points(outline);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1].x, 1.0f);
    EXPECT_EQ(points[1].y, 0.5f);
}

}  // namespace
}  // namespace vd::app
