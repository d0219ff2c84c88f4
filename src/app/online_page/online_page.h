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
#include "app/online_page/server_list.h"
#include "games/assetto_corsa/content/catalogue.h"
#include "kept/settings.h"

namespace vd::chrome {
class WindowHandle;
}

namespace vd::app {

struct App;

// Takes the lobby's answer when it came and starts the next fetch when it is due, asking `window` to look
// again while a fetch runs or a retry waits.
void poll_lobby_list(OnlinePageState& state, chrome::WindowHandle* window, double now,
                     const StartFetch& start);
// The same for the App: asks the hosts of its `lobby` setting, with the Steam account its Os finds. Called
// once per frame by ONLINE and HOME before they draw.
void poll_lobby_list(App& app, double now);

// ONLINE's columns in a page `width` wide: the list and the server panel side by side while the list
// keeps room for a row's name beside its facts; narrower, one column at a time (the panel while a server
// is chosen or the address view is open, with a way back to the list).
struct OnlineColumns {
    bool side_by_side = true;
    float list_width = 0;
    float panel_width = 0;
    bool operator==(const OnlineColumns&) const = default;
};
inline constexpr float k_server_panel_width = 340;
inline constexpr float k_server_list_min_width = 440;
OnlineColumns online_columns(float width);

// The row (from 0) each chip of `widths` goes on when they wrap within `room`, `gap` apart.
std::vector<std::size_t> chip_rows(std::span<const float> widths, float room, float gap);

void draw_online_page(App& app, const std::string& game_folder, std::span<const ac::CarEntry> cars,
                      std::span<const ac::TrackEntry> tracks, std::uint64_t catalogue_generation);

// The JOIN A SERVER cards: the typed address with a preview of the join, the last joined address and a
// pointer to the public list. True when JOIN was pressed this frame. `launch_message` is the last start's
// problem, shown under JOIN.
bool draw_join_section(JoinFields& fields, const kept::Settings& settings,
                       const std::optional<std::string>& launch_message);

}  // namespace vd::app
