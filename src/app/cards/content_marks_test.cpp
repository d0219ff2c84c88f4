#include "app/cards/content_marks.h"

#include <gtest/gtest.h>

namespace vd::app {
namespace {

TEST(ContentMarks, CarCardTakesTheCarAndItsPreviewWhenTheCatalogueHasOne) {
    ac::Catalogue catalogue;
    catalogue.cars.resize(3);
    catalogue.cars[1].name = "Porsche 911 GT3 R";
    catalogue.cars[1].car_class = "GT3";
    catalogue.cars[1].power = 552.5f;
    catalogue.car_previews = {std::nullopt, "/ac/content/cars/gt3/skins/red/preview.jpg"};  // one short

    const auto card = car_card(catalogue, 1);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->name, "Porsche 911 GT3 R");
    EXPECT_EQ(card->caption, "GT3  \u00b7  552 hp");
    EXPECT_EQ(card->car_index, 1u);
    EXPECT_EQ(card->preview, "/ac/content/cars/gt3/skins/red/preview.jpg");
    EXPECT_EQ(car_card(catalogue, 0)->preview, std::nullopt);
    EXPECT_EQ(car_card(catalogue, 2)->preview, std::nullopt);  // beyond the preview list
    EXPECT_FALSE(car_card(catalogue, 3));
}

TEST(ContentMarks, OutlinePointsRunAcrossAndDown) {
    const ac::TrackOutline outline{{{0.0f, 0.0f}, {1.0f, 0.5f}}, 2.0f};
    const auto points = outline_points(outline);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1].x, 1.0f);
    EXPECT_EQ(points[1].y, 0.5f);
}

}  // namespace
}  // namespace vd::app
