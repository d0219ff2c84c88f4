#pragma once

// ONLINE: the public servers as a filtered, searchable list on the left, the chosen server (or a typed
// address) with its Join on the right. The lobby list is kept fresh by polling its fetch every frame,
// here and on HOME.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/online_page/online_state.h"
#include "games/assetto_corsa/catalogue.h"
#include "kept/settings.h"

namespace vd::chrome {
class WindowHandle;
}
namespace vd::platform {
class Os;
}

namespace vd::app {

struct App;

// Takes the lobby's answer when it came and starts the next fetch when it is due, asking `window` to look
// again while a fetch runs or a retry waits. `os` (when given) finds the Steam account for the request.
void poll_lobby_list(OnlinePageState& state, chrome::WindowHandle* window, platform::Os* os, double now,
                     std::vector<std::string> hosts);
// The same for the App, with the hosts of its `lobby` setting. Called once per frame by ONLINE and HOME
// before they draw.
void poll_lobby_list(App& app, double now);

void draw_online_page(App& app, const std::string& game_folder, std::span<const ac::CarEntry> cars,
                      std::span<const ac::TrackEntry> tracks, std::uint64_t catalogue_generation);

// The JOIN A SERVER cards: the typed address with a preview of the join, the last joined address and a
// pointer to the public list. True when JOIN was pressed this frame. `launch_message` is the last start's
// problem, shown under JOIN.
bool draw_join_section(JoinFields& fields, const kept::Kept& settings,
                       const std::optional<std::string>& launch_message);

}  // namespace vd::app
