// Joining a listed server for real: the server panel's request goes through the race configuration writer
// and a stand-in acs.exe (on Linux through a stand-in Proton), which logs the race.ini it was started with.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/online_page/join.h"
#include "app/online_page/server_list.h"
#include "platform/fake/temp_folder.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "started_game.h"

namespace vd::app {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(OnlineJoin, AListedServerStartsTheGameOnItsRaceAndHttpPorts) {
    test::StartedGame world;
    auto& os = world.os;
    const std::string& game = world.game;
    const std::optional<std::string> configured = world.configured_documents;

    App app;
    app.os = &os;
    app.documents_override = configured;
    app.session.driver_name = "Sam Rider";
    // Set beforehand so that the empty message checked after the join shows that a successful
    // start clears an old one.
    app.launch_message = "an earlier problem";

    ac::Listing listing;
    listing.ip = "203.0.113.7";
    // Differs from the two ports below, so the last check can tell that this one did not get into
    // race.ini.
    listing.port = 1111;
    listing.tport = 9601;
    listing.cport = 8081;
    listing.name = "Friday Club";
    // Track and layout come joined in one name; with the ring entry below it has to end up as
    // TRACK=vd_ring and CONFIG_TRACK=gp.
    listing.track = "vd_ring-gp";
    // Upper case here and lower case in the installed car: the race asks for the car as vd_gt.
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
    effects.save_settings = [](const kept::Settings&) {};
    effects.steam_id = [] { return std::optional<std::string>("76561198000000001"); };
    effects.start_companions = [&](App&) { ++companions; };
    start_join(app, 12.0, game, model.request, *model.car, "pw", listing.name, effects);

    EXPECT_EQ(app.launch_message, std::nullopt);
    EXPECT_EQ(companions, 1);
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->text, "Joining Friday Club");
    EXPECT_EQ(app.session.remote, std::nullopt);
    // The password reaches race.ini but must not stay behind in the session.
    EXPECT_EQ(app.session.password, "");

    const std::optional<std::string> started = world.started();
    ASSERT_TRUE(started) << "the game did not start";
    const std::string ini = started->substr(started->find("race.ini\n"));
    EXPECT_THAT(ini, HasSubstr("\nTRACK=vd_ring\nCONFIG_TRACK=gp\n"));
    // One unbroken block, so the order of the keys is checked along with their values.
    EXPECT_THAT(ini, HasSubstr("\n[REMOTE]\nACTIVE=1\nSERVER_IP=203.0.113.7\nSERVER_PORT=9601\n"
                               "SERVER_HTTP_PORT=8081\nSERVER_NAME=Friday Club\nPASSWORD=pw\n"
                               "REQUESTED_CAR=vd_gt\nGUID=76561198000000001\n"));
    EXPECT_THAT(ini, Not(HasSubstr("1111")));
}

}  // namespace
}  // namespace vd::app
