// race-ini-dump <plan file> <game folder>: prints the race.ini that Drive would write for a saved plan
// (velodeck.json) and a game folder, starting nothing, for comparing with the game's own files.

#include <cstdio>
#include <string>

#include "games/assetto_corsa/content/content_scan.h"
#include "games/assetto_corsa/machine/steam.h"
#include "json/record.h"
#include "kept/plan.h"
#include "platform/platform.h"
#include "session/opponents.h"
#include "session/race_ini.h"

namespace {

// Messages go to stderr so that stdout carries nothing but the ini text. Returning 1 lets main
// refuse in one statement, and keeps this apart from the 2 used for wrong arguments.
int refuse(const std::string& text) {
    std::fprintf(stderr, "race-ini-dump: %s\n", text.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vd;
    if (argc != 3) {
        std::fprintf(stderr, "usage: race-ini-dump <plan file> <game folder>\n");
        return 2;
    }
    const std::string plan_file = argv[1];
    const std::string game = argv[2];
    auto text = platform::read_file(plan_file, 1u << 20);
    if (!text) return refuse(text.error().text);
    auto plan = json::read<kept::SessionPlan>(*text);
    if (!plan) return refuse(plan_file + ": " + plan.error().text);

    const ac::Catalogue catalogue = ac::scan_game_folder(game);
    const ac::CarEntry* car = nullptr;
    // The pointer refers into catalogue.cars, so the catalogue must outlive it. The loop does not
    // stop at a match: with duplicate ids the last entry wins.
    for (const ac::CarEntry& entry : catalogue.cars) {
        if (entry.id == plan->car) car = &entry;
    }
    if (car == nullptr) return refuse("the plan's car \"" + plan->car + "\" is not installed in " + game);
    // Both the track and its layout must match. Unlike the car, a circuit that is not found does
    // not end the run; build_opponents is then given null.
    const ac::TrackEntry* circuit = nullptr;
    for (const ac::TrackEntry& entry : catalogue.tracks) {
        if (entry.id == plan->track && entry.layout == plan->track_config) circuit = &entry;
    }

    session::Session s = session::session_from_plan(*plan);
    // These are set straight from the plan before build_opponents reads the session, so the
    // opponents are built for the plan's own car and track.
    s.car = plan->car;
    s.skin = plan->skin;
    s.track = plan->track;
    s.track_config = plan->track_config;
    if (auto user = ac::read_login_users(platform::real_os())) s.driver_name = user->persona_name;
    s.opponents = session::build_opponents(s, *car, catalogue.cars, circuit, game);

    const std::string ini = session::race_ini_text(s);
    std::fwrite(ini.data(), 1, ini.size(), stdout);
    return 0;
}
