#include "app/library/add_content.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "app/app.h"
#include "app/frame_steps.h"
#include "platform/fake/eventually.h"
#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"
#include "platform/platform.h"
#include "support/app_world.h"
#include "support/widget_test_gui.h"

namespace vd::app {
namespace {

TEST(AddContent, ALiveryGoesToTheCarByItsNameWithItsFolderBeside) {
    ac::CarEntry car;
    car.id = "twin_loose";
    car.name = " Twin Loose\tGT ";
    EXPECT_EQ(livery_car_text(car),
              "Twin Loose GT  \u00b7  folder twin_loose \u2014 the car chosen on the DRIVE page");
    car.name = "twin_loose";  // a car with no name of its own is named by its folder, once
    EXPECT_EQ(livery_car_text(car), "twin_loose \u2014 the car chosen on the DRIVE page");
}

// The Add content view drawn frame after frame over a game with one car, the frame's answer step before
// it, and INSTALL pressed with the pointer.
class AddContentFrames : public kit::WidgetGui {
  protected:
    AddContentFrames() {
        ImGui::GetIO().DisplaySize = {800, 1000};
        drop.write("abc/ui/ui_car.json", R"({"name": "Abc GT"})");
        drop.write("abc/data.acd", "acd");
        game.write("content/cars/one/ui/ui_car.json", R"({"name": "One"})");
        game.write("content/cars/one/data.acd", "acd");
        app.os = &os;
        app.game_folder_override = game.path();
        ac::Catalogue catalogue;
        catalogue.game_folder = game.path();
        catalogue.cars.resize(1);
        catalogue.cars[0].id = "one";
        app.scan = std::make_shared<const ac::Catalogue>(std::move(catalogue));
        app.chosen_car = 0;
    }
    ~AddContentFrames() override {
        // The look-again's scan ends before the test does.
        (void)platform::eventually([&] {
            take_catalogue(app);
            return !std::holds_alternative<Receiver<ac::Catalogue>>(app.scan);
        });
    }
    void draw() {
        frame([&] {
            take_install_answers(app.dropped);
            ImGui::SetCursorScreenPos({10, 10});
            draw_mods_section(app);
            ImGui::PushID(wanted_item);
            ImGui::PushID("CAR");
            wanted_id = ImGui::GetID("INSTALL");
            ImGui::PopID();
            ImGui::PopID();
        });
    }
    // Sweeps the pointer down the view; true with it on the INSTALL button of item `index`.
    bool point_at_install(int index) {
        wanted_item = index;
        for (float y = 10; y < 990; y += 4) {
            pointer(60, y);
            draw();
            if (ImGui::GetCurrentContext()->HoveredId == wanted_id) return true;
        }
        return false;
    }
    void press_install(int index) {
        ASSERT_TRUE(point_at_install(index)) << index;
        button(true);
        draw();
        button(false);
        draw();
    }
    bool copying(std::size_t index) const {
        return std::holds_alternative<InstallCopying>(app.dropped.items.at(index).state);
    }

    platform::TempFolder drop, game;
    platform::FakeOs os;
    App app;
    int wanted_item = 0;
    ImGuiID wanted_id = 0;
};

TEST_F(AddContentFrames, TheLookAgainWaitsForEveryCopyAndKeepsTheFailedOne) {
    add_dropped_paths(app, {drop / "abc", drop / "abc"});
    ASSERT_TRUE(take_every_drop(app.dropped));
    ASSERT_EQ(app.dropped.items.size(), 2u);
    draw();
    EXPECT_EQ(platform::file_kind(game / "content/cars/abc"), platform::FileKind::Missing)
        << "nothing is written before INSTALL";

    // The first entry's copy is under way and has not answered.
    auto [first_answer, first_copy] = channel<InstallAnswer>();
    app.dropped.items[0].state = InstallCopying{std::move(first_copy)};
    EXPECT_FALSE(point_at_install(0));

    // The second entry, the same folder, still offers INSTALL and copies for real.
    press_install(1);
    EXPECT_TRUE(platform::eventually([&] {
        draw();
        return !copying(1);
    }));
    ASSERT_TRUE(std::holds_alternative<InstallInstalled>(app.dropped.items.at(1).state));
    EXPECT_EQ(platform::file_kind(game / "content/cars/abc/data.acd"), platform::FileKind::File);
    draw();
    EXPECT_EQ(app.dropped.items.size(), 2u) << "the first copy has not answered: no look-again yet";
    EXPECT_TRUE(std::holds_alternative<std::shared_ptr<const ac::Catalogue>>(app.scan));

    first_answer.send(fail("content/cars/abc: the disk is full"));
    draw();
    ASSERT_EQ(app.dropped.items.size(), 1u) << "the installed entry goes, the failed one stays";
    EXPECT_EQ(std::get<InstallCopyFailed>(app.dropped.items[0].state).text,
              "content/cars/abc: the disk is full");
    EXPECT_TRUE(std::holds_alternative<Receiver<ac::Catalogue>>(app.scan)) << "the game is looked at again";
    EXPECT_FALSE(app.chosen_car);

    ASSERT_EQ(app.library.installed.size(), 1u) << "what went in stays on show after the look-again";
    EXPECT_EQ(app.library.installed[0].item.id, "abc");
    draw();
    EXPECT_EQ(app.library.installed.size(), 1u);
    app.dropped.items.clear();  // the failed copy dismissed: what went in is all there is to show
    EXPECT_FALSE(nothing_dropped_yet(app.dropped, app.library.installed.size()))
        << "the card of what was installed is not under a card saying nothing was dropped";
    EXPECT_TRUE(nothing_dropped_yet(app.dropped, 0));
    add_dropped_paths(app, {drop / "abc"});
    draw();
    EXPECT_TRUE(app.library.installed.empty()) << "a new drop takes its place";
}

}  // namespace
}  // namespace vd::app
