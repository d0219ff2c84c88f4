#include "app/library/library_page.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <string>

#include "app/app.h"
#include "art/thumbs.h"
#include "support/widget_test_gui.h"

namespace vd::app {
namespace {

class LibraryFrames : public kit::WidgetGui {
  protected:
    App app;
    std::shared_ptr<ac::Catalogue> content = std::make_shared<ac::Catalogue>();

    void SetUp() override {
        kit::WidgetGui::SetUp();
        app.page = Page::Library;
        app.thumbnails = std::make_unique<art::TextureCache>(art::TextureCacheSetup{"", [] {}, 0});
        content->game_folder = "/nowhere";
    }
    void cars(std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            ac::CarEntry car;
            car.id = fmt::format("car_{:05}", i);
            car.name = fmt::format("Model {}", i);
            content->cars.push_back(std::move(car));
            content->car_previews.push_back(fmt::format("/nowhere/preview_{}.jpg", i));
        }
    }
    void show() {
        frame([&] { draw_library_page(app, content); });
    }
};

TEST_F(LibraryFrames, OnlyTheCardsInViewAskForPictures) {
    cars(4000);
    show();
    show();
    // A picture and a badge per visible card, the detail's hero and badge: tens, not thousands.
    EXPECT_GT(app.thumbnails->queued(), 4u);
    EXPECT_LT(app.thumbnails->queued(), 60u);
}

TEST_F(LibraryFrames, TheDetailFollowsTheDriveChoiceUntilACardIsPickedAndSurvivesAShorterList) {
    cars(10);
    app.chosen_car = 7;
    show();
    EXPECT_EQ(app.library.selected_car, 7u);
    app.library.search = "nothing like it";
    show();
    EXPECT_EQ(app.library.selected_car, 7u);  // the detail keeps its car while the grid is empty

    auto shorter = std::make_shared<ac::Catalogue>(*content);
    shorter->cars.resize(3);
    shorter->car_previews.resize(3);
    shorter->generation = ac::next_catalogue_generation();
    content = shorter;
    show();
    EXPECT_EQ(app.library.selected_car, 0u);  // the DRIVE choice is past the list too: the first
}

}  // namespace
}  // namespace vd::app
