#include "app/online_page/online_page.h"

#include <chrono>
#include <utility>

#include "app/app.h"
#include "app/online_page/server_list.h"
#include "app/pages.h"
#include "games/assetto_corsa/steam.h"

namespace vd::app {

namespace {

ac::LobbyFetch lobby_fetch(platform::Os* os, std::vector<std::string> hosts) {
    ac::LobbyFetch fetch;
    fetch.hosts = std::move(hosts);
    if (os) {
        fetch.steam_account = [os]() { return ac::read_login_users(*os); };
    }
    return fetch;
}

}  // namespace

void poll_lobby_list(OnlinePageState& state, chrome::WindowHandle* window, platform::Os* os, double now,
                     std::vector<std::string> hosts) {
    const LobbyPoll poll = poll_lobby_step(state, now, [&](std::optional<Receiver<ac::LobbyResult>>& slot) {
        ac::start_lobby_fetch(slot, lobby_fetch(os, std::move(hosts)));
    });
    if (poll.repaint_after && window) {
        window->request_repaint_after(std::chrono::duration<double>(*poll.repaint_after));
    }
}

void poll_lobby_list(App& app, double now) {
    poll_lobby_list(app.online, app.window.get(), app.os, now, ac::lobby_hosts(app.kept.lobby));
}

void draw_online_page(App&, const std::string&, std::span<const ac::CarEntry>,
                      std::span<const ac::TrackEntry>, std::uint64_t) {
    missing_page_note(
        "Online is on its way: the public servers, their filters and joining one will show here.");
}

bool draw_join_section(JoinFields&, const kept::Kept&, const std::optional<std::string>&) {
    return false;
}

}  // namespace vd::app
