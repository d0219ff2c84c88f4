// Joining a listed server for real: the server panel's request goes through the race configuration writer
// and a stand-in acs.exe (on Linux through a stand-in Proton), which logs the race.ini it was started with.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/app.h"
#include "app/online_page/join.h"
#include "app/online_page/server_list.h"
#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace vd::app {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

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

TEST(OnlineJoin, AListedServerStartsTheGameOnItsRaceAndHttpPorts) {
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

    App app;
    app.os = &os;
    app.documents_override = configured;
    app.session.driver_name = "Sam Rider";
    app.launch_message = "an earlier problem";

    ac::Listing listing;
    listing.ip = "203.0.113.7";
    listing.port = 1111;
    listing.tport = 9601;
    listing.cport = 8081;
    listing.name = "Friday Club";
    listing.track = "vd_ring-gp";
    listing.cars = {"VD_GT"};
    ac::CarEntry car;
    car.id = "vd_gt";
    ac::TrackEntry ring;
    ring.id = "vd_ring";
    ring.layout = "gp";
    const std::vector<ac::CarEntry> cars = {car};
    const std::vector<ac::TrackEntry> tracks = {ring};
    const std::vector<std::string> known = {"vd_ring"};
    const PanelModel model = panel_model(listing, {cars, tracks, known, std::nullopt, std::nullopt});
    ASSERT_TRUE(model.joinable);

    JoinEffects effects = real_join_effects(app);
    int companions = 0;
    effects.save_settings = [](const kept::Kept&) {};
    effects.steam_id = [] { return std::optional<std::string>("76561198000000001"); };
    effects.start_companions = [&](App&) { ++companions; };
    start_join(app, 12.0, game, model.request, *model.car, "pw", listing.name, effects);

    EXPECT_EQ(app.launch_message, std::nullopt);
    EXPECT_EQ(companions, 1);
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, "Joining Friday Club");
    EXPECT_EQ(app.session.remote, std::nullopt);
    EXPECT_EQ(app.session.password, "");

    const std::optional<std::string> started = wait_for_file(platform::join(game, "started.txt"));
    ASSERT_TRUE(started) << "the game did not start";
    const std::string ini = started->substr(started->find("race.ini\n"));
    EXPECT_THAT(ini, HasSubstr("\nTRACK=vd_ring\nCONFIG_TRACK=gp\n"));
    EXPECT_THAT(ini, HasSubstr("\n[REMOTE]\nACTIVE=1\nSERVER_IP=203.0.113.7\nSERVER_PORT=9601\n"
                               "SERVER_HTTP_PORT=8081\nSERVER_NAME=Friday Club\nPASSWORD=pw\n"
                               "REQUESTED_CAR=vd_gt\nGUID=76561198000000001\n"));
    EXPECT_THAT(ini, Not(HasSubstr("1111")));
}

}  // namespace
}  // namespace vd::app
