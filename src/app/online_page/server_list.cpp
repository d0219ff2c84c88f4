/*
 * Turns the lobby's answers into what the ONLINE page draws. A fetch hands its list to
 * `prepare_list`, `poll_lobby_step` receives the result, and `take_fetched_list` puts it into the
 * page's state. Each frame `server_list` returns the memo of counts and order, remaking just the
 * parts whose inputs changed, and the row and panel models turn single listings into texts and
 * join data. The memo and `by_drivers` hold positions in `servers`, so they are valid for that one
 * list; the `answer` counter and the catalogue's generation tell whether they still match.
 */
#include "app/online_page/server_list.h"

#include <algorithm>
#include <charconv>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "base/text.h"
#include "base/thread.h"
#include "games/assetto_corsa/content/content_files.h"
#include "games/assetto_corsa/content/content_lists.h"
#include "kit/fonts.h"
#include "kit/text.h"

namespace vd::app {

namespace {

// Every text of a listing the page shows (names, circuits, cars, countries): one rebuild of the fonts when
// the list comes, rather than another when the page or a server's details first show a new character.
std::string characters_shown(const ac::Listings& servers) {
    kit::CharacterGathering characters;
    // Keyed by the address of the characters, not their content. Equal texts stored apart are
    // merely looked at twice; the addresses stay good because `servers` outlives the set.
    std::unordered_set<const char*> looked_at;
    // The shared copies repeat from listing to listing: each is looked at once.
    const auto add_shared = [&](const SharedText& text) {
        if (!text.empty() && looked_at.insert(text.view().data()).second) characters.add(text);
    };
    for (const ac::Listing& listing : servers) {
        characters.add(listing.name);
        // An entity is written in ASCII, so the character it stands for shows up only in the
        // decoded name.
        if (listing.name.find('&') != std::string::npos) characters.add(decode_html_entities(listing.name));
        add_shared(listing.track);
        for (const SharedText& car : listing.cars)
            add_shared(car);
        for (const SharedText& country : listing.country)
            add_shared(country);
    }
    return characters.utf8();
}

// Decides whether the memo's order still holds; a flag not compared here would leave the old list
// on screen when its chip is pressed.
bool same_flags(const ac::ServerFlags& a, const ac::ServerFlags& b) {
    return a.drivers_on_it == b.drivers_on_it && a.no_password == b.no_password &&
           a.everything_installed == b.everything_installed && a.starred == b.starred;
}

}  // namespace

// Receives first, then starts, then works out the repaint, so a fetch started in this call is
// already counted as running. An answer sets `answered_at` to `now`, which keeps the same call
// from fetching again at once.
LobbyPoll poll_lobby_step(OnlinePageState& state, double now, const StartFetch& start) {
    LobbyPoll out;
    if (state.fetch) {
        auto got = state.fetch->try_receive();
        if (got) {
            // `got` tells whether a message came, `*got` whether the fetch succeeded. A failure
            // sets just the error, so the last good list stays on the page.
            if (*got) {
                take_fetched_list(state, std::move(**got));
                state.error.reset();
            } else {
                state.error = std::move(got->error().text);
            }
            state.answered_at = now;
            state.fetch.reset();
        } else if (got.error() == NoMessage::Closed) {
            // The sender went away without an answer. Treated as a failure, since a fetch left in
            // place here would block each later one.
            state.error = std::string(k_list_stopped);
            state.answered_at = now;
            state.fetch.reset();
        }
    }
    if (!state.fetch) {
        const double wait = state.error ? k_refetch_after_failure : k_refetch_after_answer;
        if (!state.answered_at || now - *state.answered_at > wait) {
            start(state.fetch);
            out.started = true;
        }
    }
    if (state.fetch) {
        out.repaint_after = k_fetch_repaint;
    } else if (state.error) {
        // Just past the moment the retry is due, so an idle window still makes it.
        const double left = k_refetch_after_failure - (now - *state.answered_at);
        // The due test above is a strict `>`, so a frame at exactly the due moment would start
        // nothing. With 2 seconds left the repaint is asked for in 2.05.
        out.repaint_after = std::max(left, 0.0) + 0.05;
    }
    return out;
}

// Takes a list without a prepared memo. The old memo stays but no longer matches the raised
// `answer`, so the next `server_list` call remakes both of its parts.
void take_server_list(OnlinePageState& state, ac::ServerList list) {
    FetchedList fetched;
    fetched.characters = characters_shown(list.servers);
    fetched.list = std::move(list);
    take_fetched_list(state, std::move(fetched));
}

void take_fetched_list(OnlinePageState& state, FetchedList fetched) {
    // The old list is kept until the end of the function, where it is handed to `let_go_elsewhere`
    // along with the old memo instead of being destroyed here.
    ac::Listings old = std::exchange(state.servers, std::move(fetched.list.servers));
    state.by_drivers = std::move(fetched.list.by_drivers);
    state.list_cut = fetched.list.cut;
    // Names in any script and with emoji: baked together before the next frame, not one rebuild for
    // each row that scrolls in with a new character.
    kit::bake_characters_of(fetched.characters);
    ++state.answer;
    ServerMemo& made = fetched.memo;
    // Set only when `prepare_list` had a catalogue. The worker could not know the number its
    // answer would get, so the memo is stamped here, after `answer` was raised; unstamped, it
    // would be remade on the next frame.
    if (made.missing_catalogue) {
        made.missing_answer = state.answer;
        if (made.order_catalogue) made.order_answer = state.answer;
        // The build counts belong to the page's run, not to one list, so they carry over. A memo
        // made by the worker does not add to them.
        made.missing_builds = state.memo.missing_builds;
        made.order_builds = state.memo.order_builds;
        std::swap(state.memo, made);
    }
    let_go_elsewhere(std::pair(std::move(old), std::move(made)));
}

void refresh_lobby_list(OnlinePageState& state, const StartFetch& start) {
    state.error.reset();
    // A fetch already under way is kept, so asking repeatedly does not start several.
    if (!state.fetch) start(state.fetch);
}

void choose_server(OnlinePageState& state, std::string key) {
    state.chosen = std::move(key);
    state.by_address = false;
    // The car was picked from another server's cars. Without one, `panel_model` falls back to the
    // drive car, then to the first installed.
    state.chosen_car.reset();
}

// Ids are lowered here because `MissingCounter` lowers what it looks up. The layouts of one
// circuit share an id and become one entry.
InstalledIds installed_ids(std::span<const ac::CarEntry> cars, std::span<const ac::TrackEntry> tracks) {
    InstalledIds ids;
    for (const ac::CarEntry& car : cars)
        ids.cars.insert(ascii_lowered(car.id));
    for (const ac::TrackEntry& track : tracks)
        ids.circuits.insert(ascii_lowered(track.id));
    return ids;
}

bool MissingCounter::installed(const SharedText& id, bool circuit) {
    // The cache is keyed by the address of the shared text, so the listings must outlive the
    // counter. Circuits and cars have separate maps, as the same text may be installed as one and
    // not as the other.
    auto [known, fresh] = (circuit ? circuits_ : cars_).try_emplace(id.view().data());
    if (!fresh) return known->second;
    const std::string lower = ascii_lowered(id);
    if (!circuit) return known->second = installed_.cars.contains(lower);
    // The circuit is there when the whole text, or a part of it that the text continues with "-", is an
    // installed id.
    bool here = installed_.circuits.contains(lower);
    // For "spa-gp-long" the whole text is tried first, then "spa", then "spa-gp", stopping at the
    // first installed one. A missing layout of an installed circuit therefore does not count as
    // missing.
    for (std::size_t dash = lower.find('-'); !here && dash != std::string::npos;
         dash = lower.find('-', dash + 1)) {
        here = installed_.circuits.contains(lower.substr(0, dash));
    }
    return known->second = here;
}

// The circuit counts as one and each car as one: a missing circuit and two missing cars out of
// five give 3. A car listed twice is counted twice.
std::uint32_t MissingCounter::operator()(const ac::Listing& listing) {
    std::uint32_t missing = installed(listing.track, true) ? 0 : 1;
    for (const SharedText& car : listing.cars) {
        if (!installed(car, false)) ++missing;
    }
    return missing;
}

std::uint32_t missing_count(const ac::Listing& listing, const InstalledIds& installed) {
    // Starts with an empty cache each time; for a whole list, keep one `MissingCounter` as
    // `count_missing` does.
    return MissingCounter(installed)(listing);
}

namespace {

// Fills `missing` in step with `servers`, one count per position. It leaves `missing_answer` to
// the caller, because on the worker that number is not known yet.
void count_missing(ServerMemo& memo, const ac::Listings& servers, const ServerListInputs& inputs) {
    const InstalledIds installed = installed_ids(inputs.cars, inputs.tracks);
    // Hides the free function of the same name, so the loop below goes through this one counter
    // and its cache.
    MissingCounter missing_count(installed);
    memo.missing.clear();
    memo.missing.reserve(servers.size());
    for (const ac::Listing& listing : servers)
        memo.missing.push_back(missing_count(listing));
    memo.known_ids.clear();
    for (const ac::TrackEntry& track : inputs.tracks)
        memo.known_ids.push_back(track.id);
    memo.missing_catalogue = inputs.catalogue;
}

// Needs the missing counts made for the same servers.
void order_servers(ServerMemo& memo, const ac::Listings& servers, std::span<const std::uint32_t> by_drivers,
                   const ServerListInputs& inputs, const ac::ServerFlags& flags,
                   const std::string& search_text) {
    // The chips and the search go through the lobby's filter, over the order the worker made; what is
    // installed was counted before.
    const std::string search = to_lower(search_text);
    // The filter gets this flag switched off because the loop answers it from the counts already
    // made, rather than looking up each listing's content again.
    ac::ServerFlags others = flags;
    others.everything_installed = false;
    const ac::ServerFilter filter(servers, others, inputs.tracks, inputs.cars, inputs.starred_servers,
                                  search);
    memo.order.clear();
    for (std::uint32_t i : by_drivers) {
        if (flags.everything_installed && memo.missing[i] != 0) continue;
        if (filter.passes(servers[i])) memo.order.push_back(i);
    }
    memo.drivers = 0;
    for (std::uint32_t i : memo.order)
        memo.drivers += servers[i].clients;

    memo.order_catalogue = inputs.catalogue;
    memo.order_flags = flags;
    // Kept as typed, not lowered, because `server_list` compares it with the raw search. Storing
    // "spa" for a typed "Spa" would never match and would remake the order every frame.
    memo.order_search = search_text;
    memo.order_starred.assign(inputs.starred_servers.begin(), inputs.starred_servers.end());
}

}  // namespace

FetchInputs fetch_inputs(const OnlinePageState& state, std::shared_ptr<const ac::Catalogue> catalogue,
                         std::span<const std::string> starred_servers) {
    // The search and the stars are copied, since the page may change them while the worker runs.
    // The shared pointer keeps the catalogue alive for the spans `prepare_list` takes of it.
    return {std::move(catalogue),
            {state.drivers_on_it, state.no_password, state.everything_installed, state.starred},
            state.search,
            {starred_servers.begin(), starred_servers.end()}};
}

FetchedList prepare_list(ac::ServerList list, const FetchInputs& inputs) {
    FetchedList out;
    out.characters = characters_shown(list.servers);
    if (inputs.catalogue) {
        const ac::Catalogue& catalogue = *inputs.catalogue;
        const ServerListInputs in{catalogue.cars, catalogue.tracks, catalogue.generation,
                                  inputs.starred_servers};
        // The counts must come before the order, which reads them for the installed chip. Without
        // a catalogue the memo stays empty and the page makes its own after taking the list.
        count_missing(out.memo, list.servers, in);
        order_servers(out.memo, list.servers, list.by_drivers, in, inputs.flags, inputs.search);
    }
    // Moved last, as the steps above still read the list.
    out.list = std::move(list);
    return out;
}

const ServerMemo& server_list(OnlinePageState& state, const ServerListInputs& inputs) {
    ServerMemo& memo = state.memo;
    // An unset optional equals no number, so the first call makes both parts. A new catalogue also
    // fails the second test below, so fresh counts are followed by a fresh order.
    if (memo.missing_answer != state.answer || memo.missing_catalogue != inputs.catalogue) {
        count_missing(memo, state.servers, inputs);
        memo.missing_answer = state.answer;
        ++memo.missing_builds;
    }

    const ac::ServerFlags flags{state.drivers_on_it, state.no_password, state.everything_installed,
                                state.starred};
    const bool same_stars = std::ranges::equal(memo.order_starred, inputs.starred_servers);
    // Inputs may have changed while a fetch ran. If just the search did, the worker's counts are
    // kept and only the order is remade.
    if (memo.order_answer == state.answer && memo.order_catalogue == inputs.catalogue &&
        same_flags(memo.order_flags, flags) && memo.order_search == state.search && same_stars) {
        return memo;
    }
    order_servers(memo, state.servers, state.by_drivers, inputs, flags, state.search);
    memo.order_answer = state.answer;
    ++memo.order_builds;
    return memo;
}

const ac::Listing* find_server(const ac::Listings& servers, const std::optional<std::string>& key) {
    if (!key) return nullptr;
    for (const ac::Listing& listing : servers) {
        // The key is "<ip>:<cport>"; compared in place, as this runs every frame over the whole list.
        const std::string_view k = *key;
        if (k.size() <= listing.ip.size() || !k.starts_with(listing.ip) || k[listing.ip.size()] != ':')
            continue;
        char digits[8];
        const auto end = std::to_chars(digits, digits + sizeof digits, listing.cport).ptr;
        // The whole rest must equal the port, so 808 does not match "8081". The returned pointer
        // is into `servers` and must not be kept past the taking of the next list.
        if (k.substr(listing.ip.size() + 1) == std::string_view(digits, end)) return &listing;
    }
    return nullptr;
}

std::string display_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f) {
            // One space per control character keeps the words on either side apart: "A", a tab and
            // "B" become "A B". A C1 control is two bytes in UTF-8 and also gives one space; other
            // bytes are copied unchanged.
            out.push_back(' ');
        } else if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            out.push_back(' ');  // a C1 control
            ++i;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

namespace {

// The first installed layout of `circuit` (of `layout` when one is named).
std::optional<std::size_t> installed_layout(std::span<const ac::TrackEntry> tracks, std::string_view circuit,
                                            std::string_view layout) {
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        // Ids are compared exactly, case included, unlike the missing counts, which ignore ASCII
        // case.
        if (tracks[i].id == circuit && (layout.empty() || tracks[i].layout == layout)) return i;
    }
    return std::nullopt;
}

}  // namespace

std::string circuit_display_name(std::string_view track, std::span<const ac::TrackEntry> tracks,
                                 std::span<const std::string> known_ids) {
    // The installed ids help to tell a dash inside a circuit's id from the one before its layout.
    // When no such layout is installed, the name is made from the id's text instead.
    const auto [circuit, layout] = ac::split_track_layout(track, known_ids);
    if (const auto i = installed_layout(tracks, circuit, layout)) return tracks[*i].name;
    return kit::readable_circuit(circuit, layout);
}

std::string server_name_text(std::string_view name) {
    // Decoding comes first, so that a control character written as an entity is also turned into a
    // space.
    return display_text(decode_html_entities(name));
}

RowModel row_model(const ac::Listing& listing, std::uint32_t missing, std::span<const ac::TrackEntry> tracks,
                   std::span<const std::string> known_ids, const std::optional<std::string>& chosen,
                   std::span<const std::string> starred) {
    RowModel row;
    row.key = ac::server_key(listing);
    row.chosen = chosen == row.key;
    row.starred = std::ranges::find(starred, row.key) != starred.end();
    if (listing.country.size() >= 2) row.badge = display_text(listing.country[1]);
    // A server that gives no places keeps the default fill, which avoids dividing by zero. 5 of 10
    // gives 0.5, and 12 of 10 is held at 1.
    if (listing.maxclients > 0) {
        row.fill = std::clamp(static_cast<float>(static_cast<double>(listing.clients) / listing.maxclients),
                              0.0f, 1.0f);
    }
    row.fill_good = listing.clients > 0;
    row.count_text = fmt::format("{} / {}", listing.clients, listing.maxclients);
    row.lock = listing.pass;
    row.missing = missing;
    if (missing > 0) row.pill = fmt::format("{} missing", missing);
    row.name = server_name_text(listing.name);
    const std::string cars =
        listing.cars.size() == 1 ? std::string("1 car") : fmt::format("{} cars", listing.cars.size());
    row.second_line = display_text(fmt::format("{}  \u00b7  {}  \u00b7  {}",
                                               circuit_display_name(listing.track, tracks, known_ids),
                                               ac::session_name(listing.session), cars));
    return row;
}

float row_wrap_width(float card_left, float limit) {
    // With the card at 100 and the limit at 500 this gives 500 - 160 - 14 = 326. The floor of 60
    // keeps the width positive when the page is very narrow.
    return std::max(limit - (card_left + 60) - 14, 60.0f);
}

PanelModel panel_model(const ac::Listing& listing, const PanelInputs& in) {
    PanelModel m;
    std::tie(m.circuit, m.layout) = ac::split_track_layout(listing.track, in.known_ids);
    m.track = installed_layout(in.tracks, m.circuit, m.layout);
    m.title = server_name_text(listing.name);
    const std::string circuit_name =
        m.track ? in.tracks[*m.track].name : kit::readable_circuit(m.circuit, m.layout);
    m.circuit_line =
        display_text(fmt::format("{}  \u00b7  {}", circuit_name, ac::session_name(listing.session)));
    m.drivers_line =
        display_text(fmt::format("{} of {} drivers  \u00b7  {}", listing.clients, listing.maxclients,
                                 listing.country.empty() ? SharedText() : listing.country.front()));

    for (const SharedText& wanted : listing.cars) {
        // Case is ignored here because a server may write an id differently from the installed
        // folder. What is kept is the position in `in.cars`, in the server's order, so it holds
        // for that catalogue only.
        const auto found = std::ranges::find_if(
            in.cars, [&](const ac::CarEntry& car) { return equal_ignoring_ascii_case(car.id, wanted); });
        if (found == in.cars.end()) {
            m.missing_cars.push_back(display_text(wanted));
        } else {
            m.installed_cars.push_back(static_cast<std::size_t>(found - in.cars.begin()));
        }
    }
    const auto among_installed = [&](const std::string& id) {
        return std::ranges::any_of(m.installed_cars, [&](std::size_t i) { return in.cars[i].id == id; });
    };
    // A remembered car counts only if this server offers it and it is installed; otherwise the
    // next choice is tried. With none installed `car` stays empty, which blocks the join below.
    if (in.chosen_car && among_installed(*in.chosen_car)) {
        m.car = in.chosen_car;
    } else if (in.drive_car && among_installed(*in.drive_car)) {
        m.car = in.drive_car;
    } else if (!m.installed_cars.empty()) {
        m.car = in.cars[m.installed_cars.front()].id;
    }

    // Join needs the circuit as its folder is named and, when the lobby names a layout, that layout as
    // installed: the layout becomes a folder the game looks into.
    const bool circuit_here =
        std::ranges::any_of(in.tracks, [&](const ac::TrackEntry& t) { return t.id == m.circuit; });
    // Named as a player reads it, with the folder to look for.
    if (!circuit_here) {
        m.circuit_missing = display_text(
            fmt::format("Circuit not installed: {} ({})", kit::readable_circuit(m.circuit, ""), m.circuit));
    } else if (!m.layout.empty() && !installed_layout(in.tracks, m.circuit, m.layout)) {
        m.circuit_missing = display_text(fmt::format(
            "Circuit not installed: {} ({})", kit::readable_circuit(m.circuit, m.layout), listing.track));
    }

    // A running game is tested first, so it wins over a start still pending.
    if (in.game_running) {
        m.button = "In the game";
        m.busy = true;
    } else if (in.start_pending) {
        m.button = "Joining\u2026";
        m.busy = true;
    } else {
        m.button = "Join";
    }
    // Missing cars do not block the join as long as one car could be picked; a missing circuit or
    // layout does.
    m.joinable = !m.busy && m.car && !m.circuit_missing && in.have_game_folder;
    m.password_field = listing.pass;
    // Takes the circuit and layout as split above and the name as the lobby sent it, not the
    // cleaned title.
    m.request = JoinRequest{
        std::string(listing.ip.view()), m.circuit, m.layout, listing.name, {}, listing.tport, listing.cport};
    return m;
}

}  // namespace vd::app
