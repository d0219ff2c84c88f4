#pragma once

// The ONLINE page's rules, without drawing: when the lobby is asked again, the list shown after the chips
// and the search, what a row shows and what the server panel shows and would join.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/intake.h"
#include "app/online_page/online_state.h"
#include "games/assetto_corsa/content/catalogue.h"
#include "peers/lobby.h"
#include "session/session.h"

namespace vd::app {

// ---- keeping the list fresh ----

inline constexpr double k_refetch_after_answer = 90.0;
inline constexpr double k_refetch_after_failure = 30.0;
inline constexpr double k_fetch_repaint = 0.25;

// What one poll did: whether it started a fetch and when the window should look again (seconds from now).
struct LobbyPoll {
    bool started = false;
    std::optional<double> repaint_after;
    bool operator==(const LobbyPoll&) const = default;
};

// Starts a fetch into the slot (the real one starts the "lobby" thread, which also makes the answer ready
// for the page: prepare_list).
using StartFetch = std::function<void(std::optional<Receiver<FetchResult>>& slot)>;

// Takes the running fetch's answer if one came, then starts the next fetch when it is due: at once
// before any answer, 90 s after a good one, 30 s after a failure. A fetch whose channel ends without a
// message counts as a failure.
LobbyPoll poll_lobby_step(OnlinePageState& state, double now, const StartFetch& start);

// Puts a new list in place of the old one in one step and counts it as an answer; the old list is let go
// on a worker, as freeing thousands of listings would hold up a frame. A fetched list brings its missing
// counts and order along, which serve while the page's inputs are still those they were made for.
void take_server_list(OnlinePageState& state, ac::ServerList list);
void take_fetched_list(OnlinePageState& state, FetchedList fetched);

// "Refresh": forgets the last failure and starts a fetch unless one runs.
void refresh_lobby_list(OnlinePageState& state, const StartFetch& start);

// A row was clicked: the panel shows that server, with the car chosen for it anew.
void choose_server(OnlinePageState& state, std::string key);

// ---- the list shown ----

struct ServerListInputs {
    std::span<const ac::CarEntry> cars;
    std::span<const ac::TrackEntry> tracks;
    std::uint64_t catalogue = 0;  // the catalogue's generation
    std::span<const std::string> starred_servers;
};

// The installed car and circuit ids lower-cased in ASCII.
struct InstalledIds {
    std::unordered_set<std::string> cars;
    std::unordered_set<std::string> circuits;
};
InstalledIds installed_ids(std::span<const ac::CarEntry> cars, std::span<const ac::TrackEntry> tracks);

// How many of its circuit and cars a listing lacks here: the size of the catalogue's match_name, found in
// the hash sets. Each id is looked up once for each copy of it: the lobby's reader gives every server the
// one shared copy of a circuit or car id, so the 9,000 servers of a new answer look up a few hundred ids.
class MissingCounter {
  public:
    explicit MissingCounter(const InstalledIds& installed) : installed_(installed) {}
    std::uint32_t operator()(const ac::Listing& listing);

  private:
    bool installed(const SharedText& id, bool circuit);
    const InstalledIds& installed_;
    std::unordered_map<const char*, bool> cars_, circuits_;  // by the copy's first byte
};
std::uint32_t missing_count(const ac::Listing& listing, const InstalledIds& installed);

// The page's inputs as a fetch begins: what its answer's missing counts and order are made for.
struct FetchInputs {
    std::shared_ptr<const ac::Catalogue> catalogue;  // none: the counts wait for the frame
    ac::ServerFlags flags;
    std::string search;
    std::vector<std::string> starred_servers;
};
FetchInputs fetch_inputs(const OnlinePageState& state, std::shared_ptr<const ac::Catalogue> catalogue,
                         std::span<const std::string> starred_servers);

// What the frame would work out from a new list, worked out beforehand (on the fetch's worker).
FetchedList prepare_list(ac::ServerList list, const FetchInputs& inputs);

// Brings the memo up to date and answers with it: the missing counts once per answer and catalogue, the
// sorted positions once per answer, catalogue, chips, search and stars.
const ServerMemo& server_list(OnlinePageState& state, const ServerListInputs& inputs);

// The first server whose key is `key`, or none.
const ac::Listing* find_server(const ac::Listings& servers, const std::optional<std::string>& key);

// ---- a row ----

// A lobby text as it is drawn: control characters become spaces.
std::string display_text(std::string_view text);

// A server's name as the pages and notices show it: its HTML character references ("&#39;", "&amp;") read
// as the characters they stand for, control characters as spaces. The session file keeps the name as sent.
std::string server_name_text(std::string_view name);

// "{circuit}" for a server's track: the installed layout's name, else a readable form of its ids.
std::string circuit_display_name(std::string_view track, std::span<const ac::TrackEntry> tracks,
                                 std::span<const std::string> known_ids);

struct RowModel {
    std::string key;
    bool chosen = false;
    bool starred = false;
    std::string badge;  // the second country entry
    float fill = 0.0f;  // clients / maxclients, 0..1
    bool fill_good = false;
    std::string count_text;
    bool lock = false;
    std::uint32_t missing = 0;
    std::string pill;  // "{} missing", empty when nothing is
    std::string name;
    std::string second_line;
    bool operator==(const RowModel&) const = default;
};
RowModel row_model(const ac::Listing& listing, std::uint32_t missing, std::span<const ac::TrackEntry> tracks,
                   std::span<const std::string> known_ids, const std::optional<std::string>& chosen,
                   std::span<const std::string> starred);

// Where a row's name wraps: before the pill or lock that starts at `limit`, but never under 60 px.
float row_wrap_width(float card_left, float limit);

// ---- the server panel ----

using JoinRequest = session::Remote;

struct PanelInputs {
    std::span<const ac::CarEntry> cars;
    std::span<const ac::TrackEntry> tracks;
    std::span<const std::string> known_ids;
    std::optional<std::string> drive_car;  // the id of the DRIVE page's car
    std::optional<std::string> chosen_car;
    bool game_running = false;
    bool start_pending = false;
    bool have_game_folder = true;
};

struct PanelModel {
    std::string circuit;
    std::string layout;
    std::optional<std::size_t> track;  // the installed layout the server runs, for its art and name
    std::string title;
    std::string circuit_line;
    std::string drivers_line;
    std::vector<std::size_t> installed_cars;     // into the car list, in the server's order
    std::vector<std::string> missing_cars;       // as the lobby wrote them
    std::optional<std::string> car;              // the car a join uses: the chosen one, else the default
    std::optional<std::string> circuit_missing;  // "Circuit not installed: {}"
    std::string button;
    bool busy = false;
    bool joinable = false;
    bool password_field = false;
    JoinRequest request;
};
PanelModel panel_model(const ac::Listing& listing, const PanelInputs& in);

}  // namespace vd::app
