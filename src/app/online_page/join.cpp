/*
 * Turns a server address and a car into a game start connected to that server. Both the section's
 * view and its JOIN button read the typed text through parse_server_address, and a join then ends
 * in start_join. That function lends the session a remote, a password and a livery for one write,
 * and takes them back whatever the result. Saving, the Steam account, the game and the companions
 * are reached through JoinEffects, which real_join_effects binds to the App. Refusals are checked
 * before settings are saved or anything is written.
 */
#include "app/online_page/join.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "app/app.h"
#include "app/drive/drive_bar.h"
#include "app/game_watch.h"
#include "base/text.h"
#include "games/assetto_corsa/machine/steam.h"
#include "net/server_address.h"
#include "session/game_start.h"
#include "session/opponents.h"

namespace vd::app {

std::variant<JoinRequest, std::string> parse_server_address(std::string_view text) {
    auto parsed = net::parse_server_address(text);
    // The parser's message is passed on unchanged. On success guid keeps its default, and
    // start_join fills it in when it is empty.
    if (auto* failed = std::get_if<std::string>(&parsed)) return std::move(*failed);
    const auto& address = std::get<net::ServerAddress>(parsed);
    JoinRequest request;
    request.ip = address.ip;
    request.port = address.port;
    request.http_port = address.http_port;
    return request;
}

std::string join_preview(const JoinRequest& request) {
    return fmt::format("{}:{} \u2014 asking it about itself on {}", request.ip, request.port,
                       request.http_port);
}

JoinSectionView join_section_view(std::string_view address) {
    JoinSectionView view;
    auto parsed = parse_server_address(address);
    if (const auto* request = std::get_if<JoinRequest>(&parsed)) {
        view.preview = join_preview(*request);
    } else if (!trim(address).empty()) {
        view.warning = std::get<std::string>(std::move(parsed));
    }
    return view;
}

// The functions hold the App by reference, so they must not outlive it.
JoinEffects real_join_effects(App& app) {
    JoinEffects effects;
    effects.save_settings = [&app](const kept::Settings& kept) {
        kept::save_settings(app.data_folder, kept);
    };
    effects.save_plan = [&app](const kept::SessionPlan& plan) {
        kept::save_session_plan(app.data_folder, plan);
    };
    effects.steam_id = [&app]() -> std::optional<std::string> {
        // Having no id does not stop a join: start_join goes on with an empty guid.
        if (!app.os) return std::nullopt;
        auto user = ac::read_login_users(*app.os);
        if (!user) return std::nullopt;
        return user->steam_id;
    };
    effects.write_and_start =
        [&app](const std::string& game_folder,
               const session::Session& session) -> std::expected<void, session::LaunchError> {
        if (!app.os) return std::unexpected(session::NotStarted{"no machine to start it on"});
        return session::write_race_ini_and_start(*app.os, game_folder, session, app.documents_override);
    };
    effects.start_companions = [](App& a) { start_engineer_and_companions(a); };
    effects.liveries = [](const std::string& game_folder, const std::string& car) {
        return session::livery_folder_names(game_folder, car);
    };
    return effects;
}

std::string join_livery(std::string_view car, const session::Session& session, const kept::SessionPlan& plan,
                        std::span<const std::string> liveries) {
    // An empty list means the folders could not be listed, so a remembered skin is taken on trust:
    // "01_blue" passes against an empty list, "gone" fails against {"00_red"}.
    const auto usable = [&](const std::string& skin) {
        return !skin.empty() && (liveries.empty() || std::ranges::find(liveries, skin) != liveries.end());
    };
    if (session.car == car && usable(session.skin)) return session.skin;
    if (plan.car == car && usable(plan.skin)) return plan.skin;
    return liveries.empty() ? std::string() : liveries.front();
}

std::optional<std::string_view> join_refused(const App& app) {
    // Without a reading of the running programs, only a pending start can refuse.
    const auto& latest = app.process_watch.latest;
    if (latest && latest->game_running) return k_game_already_running;
    if (app.start_pending_since) return k_game_still_starting;
    return std::nullopt;
}

void start_join(App& app, double now, const std::string& game_folder, JoinRequest request, std::string car,
                std::string password, std::string_view label, const JoinEffects& effects) {
    if (game_folder.empty()) {
        app.launch_message = std::string(k_no_game_to_join);
        return;
    }
    if (const auto refused = join_refused(app)) {
        app.launch_message = std::string(*refused);
        return;
    }
    const std::vector<std::string> liveries =
        effects.liveries ? effects.liveries(game_folder, car) : std::vector<std::string>{};
    // The joined car's livery is the join's alone: DRIVE's choice stays for DRIVE's car.
    std::string drive_livery =
        std::exchange(app.session.skin, join_livery(car, app.session, app.plan, liveries));
    // join_livery compares the joined car with the session's, so the car is replaced only after
    // the livery is picked. Unlike the livery, the new car stays in the session.
    app.session.car = std::move(car);
    // Saved ahead of the write, so the address that join_typed_address remembered is kept even
    // when the start fails.
    effects.save_settings(app.kept);
    if (request.guid.empty()) {
        if (auto id = effects.steam_id()) request.guid = std::move(*id);
    }
    app.session.remote = std::move(request);
    app.session.password = std::move(password);
    auto started = effects.write_and_start(game_folder, app.session);
    // Undone before the result is looked at, so that failure and success both leave the session
    // without server and password.
    app.session.remote.reset();
    app.session.password.clear();
    app.session.skin = std::move(drive_livery);
    if (!started) {
        app.launch_message = session::launch_error_text(started.error());
        return;
    }
    app.launch_message.reset();
    forget_written_aids(app, effects.save_plan);
    // From here join_refused answers "still starting" for as long as this is set.
    app.start_pending_since = now;
    effects.start_companions(app);
    app.notice = Notice{fmt::format("Joining {}", label), now};
}

void start_join(App& app, double now, const std::string& game_folder, JoinRequest request, std::string car,
                std::string password, std::string_view label) {
    start_join(app, now, game_folder, std::move(request), std::move(car), std::move(password), label,
               real_join_effects(app));
}

void join_typed_address(App& app, double now, const std::optional<std::string>& game_folder,
                        std::span<const ac::CarEntry> cars, const JoinEffects& effects) {
    if (!game_folder || game_folder->empty()) {
        app.launch_message = std::string(k_no_game_to_join);
        return;
    }
    // start_join asks this again, but by then last_server would already have been replaced.
    if (const auto refused = join_refused(app)) {
        app.launch_message = std::string(*refused);
        return;
    }
    auto parsed = parse_server_address(app.online.join.address);
    if (auto* message = std::get_if<std::string>(&parsed)) {
        app.launch_message = std::move(*message);
        return;
    }
    // An index past the list, such as 7 with two cars, leaves the session's own car in place.
    if (app.chosen_car && *app.chosen_car < cars.size()) app.session.car = cars[*app.chosen_car].id;
    if (app.session.car.empty()) {
        app.launch_message = std::string(k_no_car_to_join);
        return;
    }
    app.kept.last_server = std::string(trim(app.online.join.address));
    JoinRequest request = std::get<JoinRequest>(std::move(parsed));
    // Made before the request is moved into the call below.
    const std::string label = join_preview(request);
    start_join(app, now, *game_folder, std::move(request), app.session.car, app.online.join.password, label,
               effects);
}

void join_typed_address(App& app, double now, const std::optional<std::string>& game_folder,
                        std::span<const ac::CarEntry> cars) {
    join_typed_address(app, now, game_folder, cars, real_join_effects(app));
}

}  // namespace vd::app
