// Pressing Drive for real: the press saves the plan, writes race.ini through the race configuration writer
// and starts a stand-in acs.exe (on Linux through a stand-in Proton), which logs the race.ini it was
// started with; meanwhile the button reads "Starting…".

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "app/app.h"
#include "app/drive/drive_bar.h"
#include "platform/fake/temp_folder.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "started_game.h"

namespace vd::app {
namespace {

using ::testing::HasSubstr;

TEST(DriveStart, DriveWritesTheRaceAndStartsTheGame) {
    test::StartedGame world;
    auto& os = world.os;
    const std::string& game = world.game;
    const std::optional<std::string> configured = world.configured_documents;

    auto catalogue = std::make_shared<ac::Catalogue>();
    ac::CarEntry car;
    car.id = "vd_gt";
    car.name = "VD GT";
    ac::TrackEntry ring;
    ring.id = "vd_ring";
    ring.layout = "gp";
    ring.name = "VD Ring";
    catalogue->cars = {car};
    catalogue->tracks = {ring};
    catalogue->game_folder = game;

    App app;
    app.os = &os;
    app.data_folder = world.root.make_folder("data");
    app.documents_override = configured;
    app.session.driver_name = "Sam Rider";
    app.session.kind = kept::SessionKind::Practice;
    app.chosen_car = 0;
    app.chosen_track = 0;

    DriveEffects effects = machine_drive_effects(app, game, *catalogue);
    effects.start_companions = [] {};
    press_drive(app, catalogue->cars[0], catalogue->tracks[0], effects, 5.0);

    EXPECT_EQ(app.launch_message, std::nullopt);
    EXPECT_EQ(drive_button_label(drive_button_state(std::nullopt, app.start_pending_since.has_value())),
              "Starting\u2026");
    EXPECT_THAT(platform::read_file(platform::join(app.data_folder, "velodeck.json")).value_or(""),
                HasSubstr("\"vd_gt\""));
    const std::optional<std::string> started = world.started();
    ASSERT_TRUE(started) << "the game did not start";
    const std::string ini = started->substr(started->find("race.ini\n"));
    EXPECT_THAT(ini, HasSubstr("\nMODEL=vd_gt\n"));
    EXPECT_THAT(ini, HasSubstr("\nTRACK=vd_ring\nCONFIG_TRACK=gp\n"));
}

}  // namespace
}  // namespace vd::app
