#pragma once

// The ONLINE page's share of the App: the lobby list with its fetch, the search, the chips, the chosen
// server and the memo of the list shown; and the two texts of the JOIN A SERVER section. Nothing here is
// written to disk. GUI thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/channel.h"
#include "base/result.h"
#include "peers/lobby.h"

namespace vd::app {

// The ONLINE list after the chips and the search, sorted: more drivers first, equal ones by name in byte
// order, the lobby's order kept for equal keys. Remade only when one of its inputs changes.
struct ServerMemo {
    // What the missing counts were made from.
    std::optional<std::uint64_t> missing_answer;
    std::optional<std::uint64_t> missing_catalogue;
    // How many of its circuit and cars each listing of `servers` lacks here, by position.
    std::vector<std::uint32_t> missing;
    // The installed circuit ids in catalogue order, one per layout (for splitting a server's track).
    std::vector<std::string> known_ids;

    // What the sorted list was made from.
    std::optional<std::uint64_t> order_answer;
    std::optional<std::uint64_t> order_catalogue;
    ac::ServerFlags order_flags;
    std::string order_search;
    std::vector<std::string> order_starred;

    // Positions in `servers` of the servers shown, in display order, their count of drivers.
    std::vector<std::uint32_t> order;
    std::uint64_t drivers = 0;

    // How often each part was remade, for checking that a frame alone remakes nothing.
    std::uint64_t missing_builds = 0;
    std::uint64_t order_builds = 0;
};

// A lobby answer as the page takes it: the list with what the page would otherwise work out from it in a
// frame, made on the fetch's worker.
struct FetchedList {
    ac::ServerList list;
    // The missing counts and the order for the page's inputs as they were when the fetch began (none made:
    // no catalogue then); the answer fields are left for the taking to fill.
    ServerMemo memo;
    // The characters beyond ASCII of the texts the page shows, each once, for the fonts.
    std::string characters;
};
using FetchResult = Result<FetchedList>;

// The JOIN A SERVER section's texts, kept for the run.
struct JoinFields {
    std::string address;
    std::string password;
};

struct OnlinePageState {
    std::optional<double> answered_at;  // GUI clock, seconds: the last answer, good or failed
    std::optional<Receiver<FetchResult>> fetch;
    // The lobby's last good answer as it came from the worker: the listings, their order by drivers and
    // whether the lobby sent more than is kept. Replaced whole by `take_server_list`.
    ac::Listings servers;
    std::vector<std::uint32_t> by_drivers;
    bool list_cut = false;
    std::string search;
    std::string password;
    std::optional<std::string> error;
    std::optional<std::string> chosen;      // the chosen server's key
    std::optional<std::string> chosen_car;  // the car to join it with
    bool drivers_on_it = false;
    bool no_password = false;
    bool everything_installed = false;
    bool starred = false;
    bool by_address = false;

    // Counts the lists taken, so the memo knows when `servers` was replaced.
    std::uint64_t answer = 0;
    ServerMemo memo;
    JoinFields join;
};

}  // namespace vd::app
