#include "peers/lobby.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

#include "base/text.h"
#include "base/thread.h"
#include "games/assetto_corsa/content/content_lists.h"
#include "json/reader.h"
#include "platform/platform.h"

namespace vd::ac {

namespace {

using json::Kind;
using json::Reader;

// The fields in the order of the lobby's array form.
constexpr std::array<std::string_view, 15> k_fields = {
    "ip",   "port",    "cport",        "tport",    "name",    "clients", "maxclients", "track",
    "cars", "session", "sessiontypes", "timeleft", "country", "pass",    "pickup"};

int field_index(std::string_view key) {
    for (std::size_t i = 0; i < k_fields.size(); ++i)
        if (k_fields[i] == key) return static_cast<int>(i);
    return -1;
}

// A decimal integer and nothing else: digits, with a leading "-" only for signed types.
template <class T>
std::optional<T> exact_integer(std::string_view text) {
    std::size_t digits_from = std::is_signed_v<T> && !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() == digits_from) return std::nullopt;
    for (std::size_t i = digits_from; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Reads field values. A failure of the JSON text is returned; a well-formed value of the wrong type is
// read past and marks the listing bad, so the caller can go on with the next element.
struct FieldReader {
    Reader& r;
    TextPool* pool;
    bool bad = false;

    Result<void> skip_bad() {
        bad = true;
        return r.skip();
    }

    Result<void> text(std::string& out) {
        auto kind = r.peek();
        if (!kind) return std::unexpected(kind.error());
        if (*kind != Kind::String) return skip_bad();
        auto s = r.string();
        if (!s) return std::unexpected(s.error());
        out.assign(*s);
        return {};
    }

    Result<void> shared(SharedText& out) {
        auto kind = r.peek();
        if (!kind) return std::unexpected(kind.error());
        if (*kind != Kind::String) return skip_bad();
        auto s = r.string();
        if (!s) return std::unexpected(s.error());
        out = pool ? pool->text(*s) : SharedText(*s);
        return {};
    }

    // A JSON integer in range, or a string that is exactly one.
    template <class T>
    Result<void> integer(T& out) {
        auto kind = r.peek();
        if (!kind) return std::unexpected(kind.error());
        Result<std::string_view> digits;
        if (*kind == Kind::Number) {
            digits = r.number();
        } else if (*kind == Kind::String) {
            digits = r.string();
        } else {
            return skip_bad();
        }
        if (!digits) return std::unexpected(digits.error());
        if (auto v = exact_integer<T>(*digits)) {
            out = *v;
        } else {
            bad = true;
        }
        return {};
    }

    Result<void> boolean(bool& out) {
        auto kind = r.peek();
        if (!kind) return std::unexpected(kind.error());
        if (*kind != Kind::Bool) return skip_bad();
        auto b = r.boolean();
        if (!b) return std::unexpected(b.error());
        out = *b;
        return {};
    }

    // At most `k_lobby_max_list` values; the rest of a longer list is read past and marks the listing bad.
    template <class T, class ReadOne>
    Result<void> list(std::vector<T>& out, ReadOne read_one) {
        auto kind = r.peek();
        if (!kind) return std::unexpected(kind.error());
        if (*kind != Kind::Array) return skip_bad();
        if (auto ok = r.begin_array(); !ok) return ok;
        out.clear();
        for (;;) {
            auto more = r.next_element();
            if (!more) return std::unexpected(more.error());
            if (!*more) return {};
            if (out.size() == k_lobby_max_list) {
                if (auto ok = skip_bad(); !ok) return ok;
                continue;
            }
            T item{};
            if (auto ok = (this->*read_one)(item); !ok) return ok;
            out.push_back(std::move(item));
        }
    }

    Result<void> field(Listing& l, int index) {
        switch (index) {
            case 0:
                return shared(l.ip);
            case 1:
                return integer(l.port);
            case 2:
                return integer(l.cport);
            case 3:
                return integer(l.tport);
            case 4:
                return text(l.name);
            case 5:
                return integer(l.clients);
            case 6:
                return integer(l.maxclients);
            case 7:
                return shared(l.track);
            case 8:
                return list(l.cars, &FieldReader::shared);
            case 9:
                return integer(l.session);
            case 10:
                return list(l.sessiontypes, &FieldReader::integer<std::uint32_t>);
            case 11:
                return integer(l.timeleft);
            case 12:
                return list(l.country, &FieldReader::shared);
            case 13:
                return boolean(l.pass);
            case 14:
                return boolean(l.pickup);
            default:
                return r.skip();
        }
    }
};

constexpr std::string_view k_expected = "invalid value, expected struct Listing";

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

ListingRead read_listing(Reader& reader, TextPool* pool) {
    ListingRead out;
    auto syntax = [&](const Error&) {
        out.syntax_failed = true;
        out.listing.reset();
        return std::move(out);
    };
    FieldReader f{reader, pool};
    Listing listing;
    auto kind = reader.peek();
    if (!kind) return syntax(kind.error());
    if (*kind == Kind::Object) {
        if (auto ok = reader.begin_object(); !ok) return syntax(ok.error());
        std::uint32_t seen = 0;
        for (;;) {
            auto key = reader.next_key();
            if (!key) return syntax(key.error());
            if (!*key) break;
            int index = field_index(**key);
            Result<void> ok;
            if (index < 0) {
                ok = reader.skip();  // unknown keys, repeated or not, are not ours to judge
            } else if (seen & (1u << index)) {
                if (out.failure.empty()) out.failure = fmt::format("duplicate field `{}`", k_fields[index]);
                ok = f.skip_bad();
            } else {
                seen |= 1u << index;
                ok = f.field(listing, index);
            }
            if (!ok) return syntax(ok.error());
        }
    } else if (*kind == Kind::Array) {
        if (auto ok = reader.begin_array(); !ok) return syntax(ok.error());
        for (std::size_t i = 0;; ++i) {
            auto more = reader.next_element();
            if (!more) return syntax(more.error());
            if (!*more) break;
            auto ok = i < k_fields.size() ? f.field(listing, static_cast<int>(i)) : f.skip_bad();
            if (!ok) return syntax(ok.error());
        }
    } else {
        if (auto ok = f.skip_bad(); !ok) return syntax(ok.error());
    }
    if (f.bad) {
        if (out.failure.empty()) out.failure = std::string(k_expected);
        return out;
    }
    out.listing = std::move(listing);
    return out;
}

void lower_case_copies(Listing& listing) {
    listing.name_lower = to_lower(listing.name);
    listing.track_lower = to_lower(listing.track);
    listing.cars_lower.clear();
    listing.cars_lower.reserve(listing.cars.size());
    for (const auto& car : listing.cars)
        listing.cars_lower.emplace_back(to_lower(car));
}

namespace {

// Lower-cased copies, looked up by the shared copy they were made from: a car id repeated over thousands
// of servers is lower-cased once.
class LowerCopies {
  public:
    explicit LowerCopies(TextPool& pool) : pool_(pool) {}

    SharedText of(const SharedText& text) {
        auto found = lowered_.find(text.view());
        if (found != lowered_.end()) return found->second;
        SharedText lower = pool_.text(to_lower(text));
        lowered_.emplace(text.view(), lower);
        return lower;
    }

    void fill(Listing& listing) {
        listing.name_lower = to_lower(listing.name);
        listing.track_lower = of(listing.track);
        listing.cars_lower.reserve(listing.cars.size());
        for (const auto& car : listing.cars)
            listing.cars_lower.push_back(of(car));
    }

  private:
    TextPool& pool_;
    std::unordered_map<std::string_view, SharedText> lowered_;  // keys point into the pool's copies
};

std::vector<std::uint32_t> order_by_drivers(const std::vector<Listing>& servers) {
    std::vector<std::uint32_t> order(servers.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::ranges::stable_sort(order, [&](std::uint32_t a, std::uint32_t b) {
        const Listing& x = servers[a];
        const Listing& y = servers[b];
        if (x.clients != y.clients) return x.clients > y.clients;
        return x.name < y.name;
    });
    return order;
}

// About how many elements the outermost array of `body` has: one more than its commas outside strings
// and inner values. Exact for a good text with elements, one over for an empty one; any count for bad text.
// A string is crossed from quote to quote by the C library's search, which is several times faster than
// looking at each byte: its closing quote is the first one after an even run of backslashes.
std::size_t outer_elements(std::string_view body) {
    std::size_t commas = 0;
    int depth = 0;
    const char* at = body.data();
    const char* const end = at + body.size();
    while (at < end) {
        switch (*at++) {
            case '"':
                for (;;) {
                    const auto* quote =
                        static_cast<const char*>(std::memchr(at, '"', static_cast<std::size_t>(end - at)));
                    if (quote == nullptr) return commas + 1;
                    const char* run = quote;
                    while (run > at && run[-1] == '\\')
                        --run;
                    at = quote + 1;
                    if ((quote - run) % 2 == 0) break;
                }
                break;
            case '[':
            case '{':
                ++depth;
                break;
            case ']':
            case '}':
                --depth;
                break;
            case ',':
                if (depth == 1) ++commas;
                break;
            default:
                break;
        }
    }
    return commas + 1;
}

std::size_t heap_bytes(const std::string& text) {
    return text.capacity() > 15 ? text.capacity() + 1 : 0;
}

// What one listing holds beyond its place in the list and the pool's shared copies.
std::size_t own_bytes(const Listing& l) {
    return heap_bytes(l.name) + heap_bytes(l.name_lower) +
           (l.cars.capacity() + l.cars_lower.capacity() + l.country.capacity()) * sizeof(SharedText) +
           l.sessiontypes.capacity() * sizeof(std::uint32_t);
}

}  // namespace

ServerList read_lobby_body(std::string_view body, std::size_t max_servers, std::size_t max_bytes) {
    std::string repaired;
    if (!is_valid_utf8(body)) {
        repaired = utf8_lossy(body);
        body = repaired;
    }
    Reader reader(body, k_lobby_max_depth + 1);  // the reader counts the level it refuses
    if (auto kind = reader.peek(); !kind || *kind != Kind::Array) return {};
    if (!reader.begin_array()) return {};
    TextPool pool;
    LowerCopies lower(pool);
    ServerList out;
    // Room for every element at once: a vector that grows holds its old copy beside one twice as large.
    out.servers.reserve(std::min({outer_elements(body), max_servers, max_bytes / 2 / sizeof(Listing)}));
    std::size_t listings_bytes = 0;
    auto held = [&] {
        return listings_bytes + pool.bytes() + out.servers.capacity() * sizeof(Listing) +
               out.servers.size() * sizeof(std::uint32_t);
    };
    for (;;) {
        auto more = reader.next_element();
        if (!more) return {};
        if (!*more) {
            if (!reader.finish()) return {};
            break;
        }
        if (out.servers.size() >= max_servers || held() > max_bytes) {
            out.cut = true;
            break;
        }
        ListingRead got = read_listing(reader, &pool);
        if (got.syntax_failed) return {};
        if (got.listing && is_usable(*got.listing)) {
            lower.fill(*got.listing);
            listings_bytes += own_bytes(*got.listing);
            out.servers.push_back(std::move(*got.listing));
        }
    }
    // Most elements are usable listings; only where many were not is the room made to fit.
    if (out.servers.size() < out.servers.capacity() / 4 * 3) out.servers.shrink_to_fit();
    out.by_drivers = order_by_drivers(out.servers);
    out.bytes = held();
    return out;
}

ServerList list_servers(std::vector<Listing> servers) {
    ServerList out;
    out.servers = std::move(servers);
    out.by_drivers = order_by_drivers(out.servers);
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
        if (auto account = fetch.steam_account(); account && is_plain_steam_id(account->steam_id))
            identity = account->steam_id;
    }

    std::string failure = "no lobby host to ask";
    for (const std::string& host : fetch.hosts) {
        std::string address = "http://" + host + "/lobby.ashx/list";
        if (identity) address += "?guid=" + *identity;
        auto answer = client->get(address);
        if (!answer) {
            failure = fmt::format("{}: {}", host, answer.error().text);
            continue;
        }
        if (answer->head.status >= 400 && answer->head.status <= 599) {
            failure = fmt::format("{}: {}", host, net::status_text(answer->head.status));
            continue;
        }
        std::string text = is_valid_utf8(answer->body) ? std::move(answer->body) : utf8_lossy(answer->body);
        ServerList servers = read_lobby_body(text);
        if (!servers.servers.empty()) return servers;
        failure = no_servers_text(host, text, identity.has_value());
    }
    return fail(std::move(failure));
}

void fetch_lobby_servers(LobbyFetch fetch, Sender<LobbyResult> sender) {
    sender.send(fetch_lobby(fetch));
    // The answer's megabytes and what reading it took are let go of by now: handed back, not kept.
    platform::give_back_free_memory();
}

void start_lobby_fetch(std::optional<Receiver<LobbyResult>>& slot, LobbyFetch fetch) {
    if (slot) return;
    auto [sender, receiver] = channel<LobbyResult>();
    (void)program_workers().start("lobby", WorkerDuty::Reads,
                                  [fetch = std::move(fetch), sender = std::move(sender)]() mutable {
                                      fetch_lobby_servers(std::move(fetch), std::move(sender));
                                  });
    slot = std::move(receiver);
}

ServerFilter::ServerFilter(std::span<const Listing> listings, const ServerFlags& flags,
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

bool ServerFilter::passes(const Listing& l) const {
    if (flags_.drivers_on_it && l.clients == 0) return false;
    if (flags_.no_password && l.pass) return false;
    if (flags_.everything_installed && !match_name(l.track, l.cars, tracks_, cars_).empty()) return false;
    if (flags_.starred &&
        std::find(starred_servers_.begin(), starred_servers_.end(), server_key(l)) == starred_servers_.end())
        return false;
    if (search_.empty()) return true;
    auto holds = [&](std::string_view text) { return text.find(search_) != std::string_view::npos; };
    return holds(l.name_lower) || holds(l.track_lower) ||
           std::any_of(l.cars_lower.begin(), l.cars_lower.end(), holds);
}

ServerFilter filter_servers(std::span<const Listing> listings, const ServerFlags& flags,
                            std::span<const TrackEntry> tracks, std::span<const CarEntry> cars,
                            std::span<const std::string> starred_servers, std::string_view search_lower) {
    return ServerFilter(listings, flags, tracks, cars, starred_servers, search_lower);
}

}  // namespace vd::ac
