// Pressing Drive for real: the press saves the plan, writes race.ini through the race configuration writer
// and starts a stand-in acs.exe (on Linux through a stand-in Proton), which logs the race.ini it was
// started with; meanwhile the button reads "Starting…".

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/app.h"
#include "app/drive/drive_bar.h"
#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace vd::app {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

class StartingOs : public platform::FakeOs {
  public:
    Result<std::uint32_t> start_detached(const platform::StartRequest& request) override {
        return platform::real_os().start_detached(request);
    }
};

std::optional<std::string> wait_for_file(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (platform::file_kind(path) == platform::FileKind::File) {
            if (auto text = platform::read_file(path)) return *text;
        }
        std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
}

TEST(DriveStart, DriveWritesTheRaceAndStartsTheGame) {
    platform::TempFolder root;
    StartingOs os;
    const std::string game = root.make_folder("game");
    const std::string tests = std::string(platform::parent_folder(platform::real_os().own_executable()));
    ASSERT_TRUE(
        platform::copy_file(platform::join(tests, VD_FAKE_GAME_NAME), platform::join(game, "acs.exe")));
    std::optional<std::string> configured;
#ifdef _WIN32
    configured = root.make_folder("Documents");
    const std::string documents = *configured;
#else
    os.set_steam_folder(root.make_folder("steam"));
    const std::string documents =
        root.make_folder("steam/steamapps/compatdata/244210/pfx/drive_c/users/steamuser/Documents");
    root.write("steam/steamapps/common/Proton 9.0/toolmanifest.vdf",
               "\"manifest\"\n{\n  \"version\" \"2\"\n  \"commandline\" \"/proton %verb%\"\n}\n");
    const std::string proton =
        root.write("steam/steamapps/common/Proton 9.0/proton", "#!/bin/sh\nexec \"$2\"\n");
    std::filesystem::permissions(proton, std::filesystem::perms::owner_all);
#endif
    root.write("game/race_ini.where", platform::join(documents, "Assetto Corsa/cfg/race.ini"));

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
    app.data_folder = root.make_folder("data");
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
    const std::optional<std::string> started = wait_for_file(platform::join(game, "started.txt"));
    ASSERT_TRUE(started) << "the game did not start";
    const std::string ini = started->substr(started->find("race.ini\n"));
    EXPECT_THAT(ini, HasSubstr("\nMODEL=vd_gt\n"));
    EXPECT_THAT(ini, HasSubstr("\nTRACK=vd_ring\nCONFIG_TRACK=gp\n"));
}

}  // namespace
}  // namespace vd::app
