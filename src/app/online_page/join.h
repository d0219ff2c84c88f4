#pragma once

// Joining a server: a typed address read into a request, and the start of the game connected to a
// server through the same race configuration writer a drive uses.

#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/online_page/server_list.h"
#include "games/assetto_corsa/content/catalogue.h"
#include "kept/plan.h"
#include "kept/settings.h"
#include "session/session.h"

namespace vd::app {

struct App;

inline constexpr std::string_view k_no_game_to_join =
    "the game was not found, so there is nothing to join with";
inline constexpr std::string_view k_no_car_to_join =
    "no car is chosen \u2014 a server still needs to be told what you are in";
inline constexpr std::string_view k_game_already_running = "the game is already running";
inline constexpr std::string_view k_game_still_starting = "the game is still starting";

// "address:port" (a bracketed address loses its brackets) as a request: the HTTP port is one above the
// race port, 65535 staying 65535. Otherwise the one line saying what is wrong with the text.
std::variant<JoinRequest, std::string> parse_server_address(std::string_view text);

// "{ip}:{port} — asking it about itself on {http_port}".
std::string join_preview(const JoinRequest& request);

// What the JOIN A SERVER section shows for the typed address: the parse's message (none for a blank
// field), or the preview of the join with its JOIN button.
struct JoinSectionView {
    std::optional<std::string> warning;
    std::optional<std::string> preview;
    bool operator==(const JoinSectionView&) const = default;
};
JoinSectionView join_section_view(std::string_view address);

// What a join does to the world, so it can be watched without a game.
struct JoinEffects {
    std::function<void(const kept::Settings&)> save_settings;
    std::function<void(const kept::SessionPlan&)> save_plan;
    std::function<std::optional<std::string>()> steam_id;  // this machine's most recent Steam account
    std::function<std::expected<void, session::LaunchError>(const std::string& game_folder,
                                                            const session::Session& session)>
        write_and_start;
    std::function<void(App&)> start_companions;
    // The car's livery folder names, in byte order; none when they cannot be listed.
    std::function<std::vector<std::string>(const std::string& game_folder, const std::string& car)> liveries;
};
// The real ones, through the App's machine.
JoinEffects real_join_effects(App& app);

// The livery a join in `car` wears: the one last used with it (the session's when the session is in that
// car, else the saved plan's when the plan's car is it) while the car still has it, else the car's first;
// empty for a car without liveries.
std::string join_livery(std::string_view car, const session::Session& session, const kept::SessionPlan& plan,
                        std::span<const std::string> liveries);

// Why a join cannot start now: the game runs, or a start has not come up yet.
std::optional<std::string_view> join_refused(const App& app);

// Writes the race configuration for `request` with `car` and `password` and starts the game; on success
// the engineer and the companions start and the notice reads "Joining {label}", else the failure is the
// App's launch message. The request and the password never outlive the call in the session. `now` is the
// GUI clock.
void start_join(App& app, double now, const std::string& game_folder, JoinRequest request, std::string car,
                std::string password, std::string_view label, const JoinEffects& effects);
void start_join(App& app, double now, const std::string& game_folder, JoinRequest request, std::string car,
                std::string password, std::string_view label);

// JOIN of the JOIN A SERVER section: the typed address and password with the DRIVE page's car (or the
// session's); the address is remembered as the last server once the join gets that far.
void join_typed_address(App& app, double now, const std::optional<std::string>& game_folder,
                        std::span<const ac::CarEntry> cars, const JoinEffects& effects);
void join_typed_address(App& app, double now, const std::optional<std::string>& game_folder,
                        std::span<const ac::CarEntry> cars);

}  // namespace vd::app
