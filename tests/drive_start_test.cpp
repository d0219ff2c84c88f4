// Pressing Drive for real: the press saves the plan, writes race.ini through the race configuration writer
// and starts a stand-in acs.exe (on Linux through a stand-in Proton), which logs the race.ini it was
// started with; meanwhile the button reads "Starting…".

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/app.h"
#include "app/drive/drive_bar.h"
#include "games/assetto_corsa/machine/launch_options.h"
#include "platform/fake/temp_folder.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "started_game.h"
#include "steam_home.h"

namespace vd::app {
namespace {

using ::testing::HasSubstr;

// Both tests depend on there being exactly one car and one circuit: index 0 is then the right
// choice in each list. The ids, not the display names, are what the tests later look for in
// race.ini: MODEL=vd_gt, TRACK=vd_ring and, from the layout, CONFIG_TRACK=gp.
std::shared_ptr<ac::Catalogue> one_car_one_circuit(const std::string& game) {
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
    return catalogue;
}

TEST(DriveStart, DriveWritesTheRaceAndStartsTheGame) {
    test::StartedGame world;
    auto& os = world.os;
    const std::string& game = world.game;
    const std::optional<std::string> configured = world.configured_documents;
    const auto catalogue = one_car_one_circuit(game);

    App app;
    // The app gets only the address of the system that world owns, so world must be declared
    // before app and outlive it.
    app.os = &os;
    app.data_folder = world.root.make_folder("data");
    app.documents_override = configured;
    app.session.driver_name = "Sam Rider";
    app.session.kind = kept::SessionKind::Practice;
    // These indexes have to agree with the cars[0] and tracks[0] handed to press_drive below.
    app.chosen_car = 0;
    app.chosen_track = 0;

    DriveEffects effects = machine_drive_effects(app, game, *catalogue);
    // An empty action in place of the machine's own, so the press starts no companion programs
    // beside the game.
    effects.start_companions = [] {};
    press_drive(app, catalogue->cars[0], catalogue->tracks[0], effects, 5.0);

    EXPECT_EQ(app.launch_message, std::nullopt);
    // Only the two middle values come from the app; the test fixes the first and the last. The
    // label therefore shows what the press left in the app's state.
    EXPECT_EQ(drive_button_label(drive_button_state(std::nullopt, app.start_pending_since.has_value(),
                                                    app.current_drive.has_value(), false)),
              "Starting\u2026");
    EXPECT_THAT(platform::read_file(platform::join(app.data_folder, "velodeck.json")).value_or(""),
                HasSubstr("\"vd_gt\""));
    const std::optional<std::string> started = world.started();
    ASSERT_TRUE(started) << "the game did not start";
    const std::string ini = started->substr(started->find("race.ini\n"));
    // The line breaks on both sides pin the whole line: MODEL=vd_gt2 would not match.
    EXPECT_THAT(ini, HasSubstr("\nMODEL=vd_gt\n"));
    EXPECT_THAT(ini, HasSubstr("\nTRACK=vd_ring\nCONFIG_TRACK=gp\n"));
}

#ifndef _WIN32
// The press in a player's Steam home: the game starts as Steam starts it, with the driver's launch
// options, Steam's environment, the shader patch let in and race.ini in the prefix the game reads.
TEST(DriveStart, OnLinuxTheGameStartsAsSteamStartsIt) {
    // One option of each kind, each traced below: a plain variable, an override to be merged, a
    // wrapper, game arguments after %command%, and a shell redirection that is reported as not
    // applied.
    test::SteamHome home(
        "PROTON_LOG=1 WINEDLLOVERRIDES=\"d3d11=n\" gamemoderun %command% -fps 60 > ~/ac.log");
    const auto catalogue = one_car_one_circuit(home.game);
    App app;
    app.os = &home.os;
    app.data_folder = home.root.make_folder("data");
    app.chosen_car = 0;
    app.chosen_track = 0;
    DriveEffects effects = machine_drive_effects(app, home.game, *catalogue);
    effects.start_companions = [] {};
    press_drive(app, catalogue->cars[0], catalogue->tracks[0], effects, 5.0);
    ASSERT_EQ(app.launch_message, std::nullopt);

    const std::optional<std::string> proton = home.proton_log();
    ASSERT_TRUE(proton) << "Proton did not start";
    const std::string steamapps = home.library + "/steamapps";
    // Each text is searched for on its own, so the order of the variables does not matter, while
    // the four arguments must follow one another. The driver's d3d11=n has to survive beside the
    // added dwrite=n,b, joined by a semicolon; replacing either would lose the driver's choice or
    // the shader patch. EXPECT lets one run report every missing line.
    for (const std::string& line : std::vector<std::string>{
             "argument waitforexitandrun\nargument " + home.game + "/acs.exe\nargument -fps\nargument 60\n",
             "\nWRAPPED_BY=gamemoderun\n", "\nIN_THE_RUNTIME=1\n", "\nSteamAppId=244210\n",
             "\nSTEAM_COMPAT_APP_ID=244210\n", "\nSTEAM_COMPAT_DATA_PATH=" + home.prefix + "\n",
             "\nSTEAM_COMPAT_INSTALL_PATH=" + home.game + "\n",
             "\nSTEAM_COMPAT_LIBRARY_PATHS=" + home.steam + "/steamapps:" + steamapps + "\n",
             "\nSTEAM_COMPAT_TOOL_PATHS=" + home.proton + ":" + home.runtime + "\n",
             "\nSTEAM_COMPAT_SHADER_PATH=" + steamapps + "/shadercache/244210\n",
             "\nSTEAM_COMPAT_CLIENT_INSTALL_PATH=" + home.steam + "\n", "\nPROTON_LOG=1\n",
             std::string("\nWINEDLLOVERRIDES=d3d11=n;dwrite=n,b\n")})
        EXPECT_THAT(*proton, HasSubstr(line));

    const std::optional<std::string> started = home.started();
    ASSERT_TRUE(started) << "the game did not start";
    EXPECT_THAT(*started, HasSubstr("\nMODEL=vd_gt\n"));
    // A folder here would mean the race went into a prefix the game does not read.
    EXPECT_EQ(platform::file_kind(home.old_prefix + "/pfx/drive_c/users/steamuser/Documents/Assetto Corsa"),
              platform::FileKind::Missing);
    EXPECT_EQ(ac::not_applied_line(ac::player_launch_options(home.os)),
              "Steam launch options not applied: \"> ~/ac.log\"");

    // Without a prefix in the game's library, the old one elsewhere is not written into.
    std::filesystem::remove_all(home.prefix);
    // The first press left its start pending; clearing that lets the second count as a new start.
    app.start_pending_since.reset();
    press_drive(app, catalogue->cars[0], catalogue->tracks[0], effects, 9.0);
    // The message was asserted unset after the first press, so this text can only come from the
    // second.
    EXPECT_THAT(app.launch_message.value_or(""),
                HasSubstr("that makes its Proton prefix. \u2014 none in its Steam library"));
    EXPECT_EQ(platform::file_kind(home.old_prefix + "/pfx/drive_c/users/steamuser/Documents/Assetto Corsa"),
              platform::FileKind::Missing);
}
#endif

}  // namespace
}  // namespace vd::app
