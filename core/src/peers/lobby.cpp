/*
 * Asks lobby hosts for their server lists and turns an answer into listings that can be filtered.
 * fetch_lobby tries the hosts in order, streams each answer into a LobbyBodyReader and returns the
 * first list that holds a server, or else the last failure as text. Listings keeps its entries in
 * blocks of k_block, and CarList keeps ids beside their lower-case forms. ServerFilter walks the
 * listings one match at a time and searches the lower-case copies.
 */
#include "peers/lobby.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "base/text.h"
#include "base/thread.h"
#include "games/assetto_corsa/content/content_lists.h"
#include "peers/lobby_order.h"
#include "platform/platform.h"

// How the lobby's answer is read, and where its pieces are: `lobby_reader.cpp`.

namespace vd::ac {

namespace {

// UTF-8 writes U+0080 to U+009F as two bytes, 0xC2 and then 0x80 to 0x9F; a 0xC2 at the very end
// of the text is not a match.
bool is_c1_control(std::string_view text, std::size_t at) {
    return at + 1 < text.size() && static_cast<unsigned char>(text[at]) == 0xC2 &&
           static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
           static_cast<unsigned char>(text[at + 1]) <= 0x9F;
}

}  // namespace

bool is_usable(const Listing& listing) {
    return !listing.ip.empty() && listing.cport != 0;
}

std::string server_key(const Listing& listing) {
    return fmt::format("{}:{}", listing.ip, listing.cport);
}

std::string_view session_name(std::uint32_t session) {
    constexpr std::array<std::string_view, 8> names = {"Booking", "Practice",    "Qualifying", "Race",
                                                       "Hotlap",  "Time attack", "Drift",      "Drag"};
    return session < names.size() ? names[session] : "Session";
}

// Lays the n ids and their n lower-case forms in one list, so id i has its counterpart at n + i:
// {"Abc", "x"} becomes {"Abc", "x", "abc", "x"}. n is taken before the loop because ids grows
// inside it.
CarList::CarList(std::vector<SharedText> ids) {
    const std::size_t n = ids.size();
    ids.reserve(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string lower = to_lower(ids[i]);
        ids.push_back(lower == ids[i].view() ? ids[i] : SharedText(lower));
    }
    both_ = SharedList<SharedText>(std::move(ids));
}

CarList::CarList(std::span<const SharedText> ids, std::span<const SharedText> lower) {
    std::vector<SharedText> both;
    both.reserve(ids.size() + lower.size());
    both.insert(both.end(), ids.begin(), ids.end());
    both.insert(both.end(), lower.begin(), lower.end());
    both_ = SharedList<SharedText>(std::move(both));
}

Listings::Listings(std::vector<Listing> listings) {
    for (Listing& listing : listings)
        emplace_back() = std::move(listing);
    shrink_to_fit();
}

// Every block but the last is full; the last may be empty, kept for the next listing (the reader often
// takes back the one it has just begun).
Listing& Listings::emplace_back() {
    // With k_block reserved at once, filling a block moves none of its listings; after
    // shrink_to_fit has trimmed the last block, adding to it may.
    if (blocks_.empty() || blocks_.back().size() == k_block) blocks_.emplace_back().reserve(k_block);
    ++size_;
    return blocks_.back().emplace_back();
}

// The list must not be empty. An empty last block is dropped first; the block before it is full,
// so there is a listing to pop.
void Listings::pop_back() {
    if (blocks_.back().empty()) blocks_.pop_back();
    blocks_.back().pop_back();
    --size_;
}

void Listings::shrink_to_fit() {
    if (!blocks_.empty() && blocks_.back().empty()) blocks_.pop_back();
    if (!blocks_.empty()) blocks_.back().shrink_to_fit();
}

std::size_t Listings::capacity() const {
    std::size_t room = 0;
    for (const std::vector<Listing>& block : blocks_)
        room += block.capacity();
    return room;
}

// The search in ServerFilter reads these copies and not the originals, so they must be made again
// whenever name or track changes.
void lower_case_copies(Listing& listing) {
    listing.name_lower = to_lower(listing.name);
    listing.track_lower = to_lower(listing.track);
}

ServerList list_servers(std::vector<Listing> servers) {
    ServerList out;
    out.servers = std::move(servers);
    out.by_drivers = lobby_detail::order_by_drivers(out.servers);
    return out;
}

std::vector<std::string> lobby_hosts(std::span<const std::string> stored) {
    if (stored.empty()) return {std::string(k_builtin_lobby_host)};
    return {stored.begin(), stored.end()};
}

bool is_plain_steam_id(std::string_view id) {
    return !id.empty() && id.size() <= 20 &&
           std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string no_servers_text(std::string_view host, std::string_view body, bool with_account) {
    std::string_view text = trim(body);
    // A short body that does not begin like a JSON array is taken for the host's own message.
    // Anything else, an empty body and "[]" included, gets one of the fixed texts below.
    if (!text.empty() && text.size() <= 200 && text[0] != '[') {
        if (text.starts_with("ERROR,")) text.remove_prefix(6);
        std::string message;
        for (std::size_t i = 0; i < text.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            if (c == ',') {
                message += " \xE2\x80\x94 ";
            } else if (c < 0x20 || c == 0x7F) {
                message += ' ';
            } else if (is_c1_control(text, i)) {
                message += ' ';
                ++i;
            } else {
                message += static_cast<char>(c);
            }
        }
        return fmt::format("{}: {}", host, message);
    }
    if (with_account) return fmt::format("{} answered with no servers", host);
    return fmt::format(
        "{} answered with no servers \xE2\x80\x94 it lists them only for a signed-in Steam account, "
        "and none was found here",
        host);
}

net::HttpSettings lobby_http_settings() {
    net::HttpSettings s;
    s.user_agent = std::string(k_lobby_user_agent);
    s.head_timeout = std::chrono::seconds(30);
    s.body_timeout = std::chrono::seconds(30);
    s.body_clock = net::BodyClock::PerWait;
    s.total_timeout = std::chrono::seconds(120);
    s.body_limit = std::uint64_t{64} << 20;
    s.policy = net::AddressPolicy::AnyHttp;
    s.max_redirects = 0;
    s.accept_compressed = true;
    return s;
}

LobbyResult fetch_lobby(const LobbyFetch& fetch) {
    auto client = net::make_http_client(fetch.http);
    if (!client) return fail("could not make a client: " + client.error().text);

    std::optional<std::string> identity;
    if (fetch.steam_account) {
        // Only digits get through, so the id can stand in the query below without escaping. With
        // no usable account the hosts are still asked, just without a guid.
        if (auto account = fetch.steam_account(); account && is_plain_steam_id(account->steam_id))
            identity = account->steam_id;
    }

    // Returned as it is when there are no hosts; otherwise each failing host overwrites it, so the
    // caller reads the last one's reason.
    std::string failure = "no lobby host to ask";
    for (const std::string& host : fetch.hosts) {
        std::string address = "http://" + host + "/lobby.ashx/list";
        if (identity) address += "?guid=" + *identity;
        // A new reader for each host, so nothing of a failed answer gets into the next host's
        // list.
        LobbyBodyReader reader(k_lobby_max_servers, k_lobby_max_bytes, fetch.http.body_limit);
        net::BodyStream stream;
        stream.sink = [&reader](std::string_view piece) -> Result<void> {
            reader.take(piece);
            return {};
        };
        auto head = client->get_streamed(address, stream);
        if (!head) {
            failure = fmt::format("{}: {}", host, head.error().text);
            continue;
        }
        // Only a 2xx answer's body is read: any other is told by its status.
        if (!head->ok()) {
            failure = fmt::format("{}: {}", host, net::status_text(head->status));
            continue;
        }
        ServerList servers = reader.finish();
        if (!servers.servers.empty()) return servers;
        failure = no_servers_text(host, utf8_lossy(reader.answer_start()), identity.has_value());
    }
    return fail(std::move(failure));
}

void start_lobby_fetch(std::optional<Receiver<LobbyResult>>& slot, LobbyFetch fetch) {
    start_lobby_fetch(slot, std::move(fetch), [](ServerList list) { return list; });
}

ServerFilter::ServerFilter(const Listings& listings, const ServerFlags& flags,
                           std::span<const TrackEntry> tracks, std::span<const CarEntry> cars,
                           std::span<const std::string> starred_servers, std::string_view search_lower)
    : listings_(listings),
      flags_(flags),
      tracks_(tracks),
      cars_(cars),
      starred_servers_(starred_servers),
      search_(search_lower) {}

const Listing* ServerFilter::next() {
    while (position_ < listings_.size()) {
        const Listing& l = listings_[position_++];
        if (passes(l)) return &l;
    }
    return nullptr;
}

// Each flag that is set can only turn a listing away, and the search comes last. An empty answer
// from match_name counts as everything being installed.
bool ServerFilter::passes(const Listing& l) const {
    if (flags_.drivers_on_it && l.clients == 0) return false;
    if (flags_.no_password && l.pass) return false;
    if (flags_.everything_installed && !match_name(l.track, l.cars, tracks_, cars_).empty()) return false;
    // Starred servers are compared as text, so the stored strings must have the "ip:cport" form
    // that server_key makes.
    if (flags_.starred &&
        std::find(starred_servers_.begin(), starred_servers_.end(), server_key(l)) == starred_servers_.end())
        return false;
    if (search_.empty()) return true;
    auto holds = [&](std::string_view text) { return text.find(search_) != std::string_view::npos; };
    // A plain substring test against lower-case text, so search_ must already be lower case: "Spa"
    // would find nothing in "spa".
    return holds(l.name_lower) || holds(l.track_lower) || std::ranges::any_of(l.cars.lower(), holds);
}

ServerFilter filter_servers(const Listings& listings, const ServerFlags& flags,
                            std::span<const TrackEntry> tracks, std::span<const CarEntry> cars,
                            std::span<const std::string> starred_servers, std::string_view search_lower) {
    return ServerFilter(listings, flags, tracks, cars, starred_servers, search_lower);
}

}  // namespace vd::ac
