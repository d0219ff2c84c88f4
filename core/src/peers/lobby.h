#pragma once

// The game's public server list: one server as the lobby describes it, reading the lobby's answer, asking
// the lobby hosts on a worker, and narrowing the list the way the ONLINE page's chips and search do.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/channel.h"
#include "base/result.h"
#include "base/shared_text.h"
#include "base/thread.h"
#include "games/assetto_corsa/content/catalogue.h"
#include "games/assetto_corsa/machine/steam.h"
#include "net/http.h"
#include "platform/platform.h"

namespace vd::ac {

// A list that many listings can hold at the cost of one pointer each: the lobby repeats its countries and
// session types from server to server, and its reader hands out one copy of each distinct list. The
// pointer is to one block: the count of holders and the size, then the items.
template <class T>
class SharedList {
    static_assert(std::is_nothrow_move_constructible_v<T> && alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

  public:
    using value_type = T;
    using const_iterator = typename std::span<const T>::iterator;

    SharedList() = default;
    SharedList(std::initializer_list<T> items) : SharedList(std::vector<T>(items)) {}
    explicit SharedList(std::vector<T> items) : block_(items.empty() ? nullptr : make(items)) {}
    SharedList(const SharedList& other) noexcept : block_(other.block_) {
        if (block_) block_->holders.add();
    }
    SharedList(SharedList&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    SharedList& operator=(SharedList other) noexcept {
        std::swap(block_, other.block_);
        return *this;
    }
    ~SharedList() { clear(); }

    std::span<const T> view() const {
        return block_ ? std::span<const T>(items(), block_->size) : std::span<const T>();
    }
    operator std::span<const T>() const { return view(); }
    const_iterator begin() const { return view().begin(); }
    const_iterator end() const { return view().end(); }
    std::size_t size() const { return block_ ? block_->size : 0; }
    bool empty() const { return block_ == nullptr; }
    const T& front() const { return view().front(); }
    const T& operator[](std::size_t i) const { return view()[i]; }
    void clear() {
        Block* block = std::exchange(block_, nullptr);
        if (block && block->holders.drop()) {
            std::destroy_n(items_of(block), block->size);
            ::operator delete(block);
        }
    }
    // Whether both hold the one copy: what a pool's sharing can be checked by.
    bool same_copy(const SharedList& other) const { return block_ == other.block_; }

    friend bool operator==(const SharedList& a, const SharedList& b) {
        return std::ranges::equal(a.view(), b.view());
    }

  private:
    struct Block {
        HolderCount holders;
        std::uint32_t size;
    };
    static constexpr std::size_t k_items_at = (sizeof(Block) + alignof(T) - 1) / alignof(T) * alignof(T);

    static T* items_of(Block* block) {
        return reinterpret_cast<T*>(reinterpret_cast<char*>(block) + k_items_at);
    }
    const T* items() const { return items_of(block_); }

    static Block* make(std::vector<T>& items) {
        if (items.size() > UINT32_MAX) throw std::length_error("a shared list of 2^32 items or more");
        void* room = ::operator new(k_items_at + items.size() * sizeof(T));
        Block* block = new (room) Block{{}, static_cast<std::uint32_t>(items.size())};
        std::uninitialized_move(items.begin(), items.end(), items_of(block));
        return block;
    }

    Block* block_ = nullptr;
};

// A server's cars, which many listings can hold at the cost of one pointer: the lobby repeats whole lists
// of cars (a pack, a league's one car, the servers of one host), and its reader hands out one copy of each
// distinct list. The copy holds the ids and, beside them, their lower-cased copies for the search.
class CarList {
  public:
    using value_type = SharedText;
    using const_iterator = std::span<const SharedText>::iterator;

    CarList() = default;
    // The lower-cased copies made here.
    CarList(std::initializer_list<SharedText> ids) : CarList(std::vector<SharedText>(ids)) {}
    explicit CarList(std::vector<SharedText> ids);
    // As given: `lower` holds the lower-cased copy of each of `ids`, in their order.
    CarList(std::span<const SharedText> ids, std::span<const SharedText> lower);

    std::span<const SharedText> view() const { return both_.view().first(size()); }
    operator std::span<const SharedText>() const { return view(); }
    std::span<const SharedText> lower() const { return both_.view().subspan(size()); }
    const_iterator begin() const { return view().begin(); }
    const_iterator end() const { return view().end(); }
    std::size_t size() const { return both_.size() / 2; }
    bool empty() const { return both_.empty(); }
    const SharedText& front() const { return view().front(); }
    const SharedText& operator[](std::size_t i) const { return view()[i]; }
    bool same_copy(const CarList& other) const { return both_.same_copy(other.both_); }

    friend bool operator==(const CarList& a, const CarList& b) = default;

  private:
    // The ids, then their lower-cased copies in the same order.
    SharedList<SharedText> both_;
};

// One server of the lobby's list. Every key is optional; an absent one keeps its default here. The texts
// that repeat from server to server (addresses, circuit and car ids, countries) are shared copies, and so
// are the lists of cars, of countries and of session types. The fields stand largest first, so that
// thousands of listings carry no padding between them.
struct Listing {
    std::string name;
    // Lower-cased copies of name and track for the search (the cars hold their own), made once when the
    // answer is read so the page never lower-cases in a frame.
    std::string name_lower;
    SharedText ip;
    SharedText track;
    SharedText track_lower;
    CarList cars;
    SharedList<std::uint32_t> sessiontypes;
    SharedList<SharedText> country;
    std::int64_t timeleft = 0;
    std::uint32_t clients = 0;
    std::uint32_t maxclients = 0;
    std::uint32_t session = 0;
    std::uint16_t port = 0;
    std::uint16_t cport = 0;  // the server's HTTP port: half of its key, where a join asks about it
    std::uint16_t tport = 0;  // the race port a join connects to
    bool pass = false;
    bool pickup = false;

    bool operator==(const Listing&) const = default;
};

// Listings held in blocks of `k_block`, indexed and walked as one list. The reader fills the blocks as the
// answer arrives and hands them on as they stand: a list in one piece could only be made at the end, when
// the count is known, beside the blocks read into, and for that moment would hold every record twice.
class Listings {
  public:
    static constexpr std::size_t k_block = 512;

    class const_iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Listing;
        using difference_type = std::ptrdiff_t;
        using pointer = const Listing*;
        using reference = const Listing&;

        const_iterator() = default;
        const_iterator(const Listings* listings, std::size_t at) : listings_(listings), at_(at) {}
        const Listing& operator*() const { return (*listings_)[at_]; }
        const Listing* operator->() const { return &(*listings_)[at_]; }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++at_;
            return was;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.at_ == b.at_; }

      private:
        const Listings* listings_ = nullptr;
        std::size_t at_ = 0;
    };

    Listings() = default;
    Listings(std::vector<Listing> listings);
    Listings(std::initializer_list<Listing> listings) : Listings(std::vector<Listing>(listings)) {}

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const Listing& operator[](std::size_t i) const { return blocks_[i / k_block][i % k_block]; }
    Listing& operator[](std::size_t i) { return blocks_[i / k_block][i % k_block]; }
    const Listing& front() const { return (*this)[0]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

    // A default listing at the end.
    Listing& emplace_back();
    void pop_back();
    // The last block made no larger than what it holds.
    void shrink_to_fit();
    // How many listings the blocks have room for.
    std::size_t capacity() const;

    friend bool operator==(const Listings& a, const Listings& b) { return std::ranges::equal(a, b); }

  private:
    std::vector<std::vector<Listing>> blocks_;
    std::size_t size_ = 0;
};

// Only these leave the lobby client: an address and an HTTP port to ask.
bool is_usable(const Listing& listing);

// "<ip>:<cport>": how the page picks a server out and how it is starred.
std::string server_key(const Listing& listing);

// "Practice", "Race", …; "Session" for a number the lobby has no name for.
std::string_view session_name(std::uint32_t session);

// Reads one element of the lobby's array, given as its JSON text alone, the way the list's reader reads
// each. A value of the wrong shape or with a field of the wrong type fails ("struct Listing"; "duplicate
// field `name`" for a repeated key). Integer fields also take a string that is exactly a decimal integer
// in range, as the lobby sometimes sends them. Text that is not one JSON value is `syntax_failed`.
struct ListingRead {
    std::optional<Listing> listing;
    std::string failure;  // why the value was not a listing, when it was well-formed JSON
    bool syntax_failed = false;
};
// A list of more than `k_lobby_max_list` values (cars, countries, session types) is a listing of the wrong
// shape.
inline constexpr std::size_t k_lobby_max_list = 4096;
ListingRead read_listing(std::string_view value);

// What the lobby sent, as the ONLINE page holds it: built whole on the worker and handed over in one piece.
struct ServerList {
    // The usable listings in the lobby's order, with their lower-cased copies.
    Listings servers;
    // Positions in `servers`, more drivers first, equal ones by name in byte order, the lobby's order kept
    // for equal keys: the list shown is this order, narrowed.
    std::vector<std::uint32_t> by_drivers;
    // The answer held more than the reader keeps (`k_lobby_max_servers` servers or `k_lobby_max_bytes` of
    // memory): what came after was not read.
    bool cut = false;
    // About what the listings hold in memory, the shared copies counted once.
    std::size_t bytes = 0;
};

// The real list has about 9,000 servers; anyone on the way can send a plain-http answer of millions.
inline constexpr std::size_t k_lobby_max_servers = 50'000;
inline constexpr std::size_t k_lobby_max_bytes = std::size_t{128} << 20;

// The lobby's answer read: the body must be one JSON array with nothing but white space around it, else
// there are no servers. Nesting deeper than `k_lobby_max_depth` counts as bad JSON. Reading stops, keeping
// what it has, at `max_servers` usable listings or `max_bytes` held.
inline constexpr int k_lobby_max_depth = 64;
ServerList read_lobby_body(std::string_view body, std::size_t max_servers = k_lobby_max_servers,
                           std::size_t max_bytes = k_lobby_max_bytes);

// The lobby's answer read as it arrives: after the last piece, what `read_lobby_body` gives for the whole
// answer, however it came split. Each piece is read where it lies, but no listing is begun within
// `hold_back` bytes of its end: only the bytes of the listing not yet complete are kept, a listing of many
// megabytes read again each time they have doubled. The room for them grows by doubling, but never past
// `buffer_limit` unless the bytes themselves need it.
inline constexpr std::size_t k_lobby_hold_back = std::size_t{2} << 10;
class LobbyBodyReader {
  public:
    explicit LobbyBodyReader(std::size_t max_servers = k_lobby_max_servers,
                             std::size_t max_bytes = k_lobby_max_bytes,
                             std::size_t buffer_limit = std::numeric_limits<std::size_t>::max(),
                             std::size_t hold_back = k_lobby_hold_back);
    LobbyBodyReader(LobbyBodyReader&&) noexcept;
    LobbyBodyReader& operator=(LobbyBodyReader&&) noexcept;
    ~LobbyBodyReader();

    void take(std::string_view piece);
    // The list, once the answer has ended; the reader is spent.
    ServerList finish();
    // As much of the answer as `no_servers_text` tells apart: all of it while it has not opened a list,
    // "[" once it has.
    std::string_view answer_start() const;

  private:
    struct Work;
    std::unique_ptr<Work> work_;
};

// A list of the given listings, their order by drivers made.
ServerList list_servers(std::vector<Listing> servers);

// Fills the lower-cased copies from name and track.
void lower_case_copies(Listing& listing);

// --- Asking the lobby ---------------------------------------------------------------------------------

// The public lobby the game itself asks: the default of the `lobby` setting, used while that list is empty.
inline constexpr std::string_view k_builtin_lobby_host = "93.57.10.21";

// The stored hosts unchanged, or the built-in host alone when none are stored.
std::vector<std::string> lobby_hosts(std::span<const std::string> stored);

// The one message of a fetch: the lobby's list (never empty), or one line.
using LobbyResult = Result<ServerList>;

inline constexpr std::string_view k_lobby_user_agent = "Zuzidav Edoda Zedoraze";

// Any web address, no redirects, compressed answers welcome, the lobby's own User-Agent, 30 s for the
// head, 30 s without a byte, 120 s per host in all, at most 64 MiB of decompressed answer.
net::HttpSettings lobby_http_settings();

struct LobbyFetch {
    std::vector<std::string> hosts;
    // This machine's most recent Steam account, looked up on the worker; an empty function means none.
    std::function<std::optional<SteamUser>()> steam_account;
    net::HttpSettings http = lobby_http_settings();
};

// Asks the hosts in order until one answers usable servers; otherwise the last host's failure. Blocks.
LobbyResult fetch_lobby(const LobbyFetch& fetch);

// Starts a fetch on its own "lobby" thread unless `slot` already waits for one; the thread sends what
// `then` makes of a good answer (a failure as it came) and gives the answer's memory back. The receiver
// goes into the slot even when the thread cannot start; its channel then ends without a message. A
// receiver that has gone is no fault.
template <class Taken, class Then>
void start_lobby_fetch(std::optional<Receiver<Result<Taken>>>& slot, LobbyFetch fetch, Then then) {
    if (slot) return;
    auto [sender, receiver] = channel<Result<Taken>>();
    (void)program_workers().start(
        "lobby", WorkerDuty::Reads,
        [fetch = std::move(fetch), then = std::move(then), sender = std::move(sender)]() mutable {
            LobbyResult list = fetch_lobby(fetch);
            if (list) {
                sender.send(then(std::move(*list)));
            } else {
                sender.send(std::unexpected(std::move(list.error())));
            }
            // The answer's megabytes and what reading it took are let go of by now: handed back, not kept.
            platform::give_back_free_memory();
        });
    slot = std::move(receiver);
}

// The same, sending the list as it came.
void start_lobby_fetch(std::optional<Receiver<LobbyResult>>& slot, LobbyFetch fetch);

// The failure line for a host whose answer held no usable server, made from the answer's body.
std::string no_servers_text(std::string_view host, std::string_view body, bool with_account);

// True when the Steam id may go into the request: 1 to 20 ASCII digits.
bool is_plain_steam_id(std::string_view id);

// --- Narrowing the list -------------------------------------------------------------------------------

struct ServerFlags {
    bool drivers_on_it = false;
    bool no_password = false;
    bool everything_installed = false;
    bool starred = false;
};

// Walks a list of listings and yields those that pass the chips and the search, in list order. The search
// text comes lower-cased from the caller and is matched, untrimmed, inside the lower-cased name, track or
// one of the cars. Holds references to everything it is given.
class ServerFilter {
  public:
    ServerFilter(const Listings& listings, const ServerFlags& flags, std::span<const TrackEntry> tracks,
                 std::span<const CarEntry> cars, std::span<const std::string> starred_servers,
                 std::string_view search_lower);
    ServerFilter(Listings&&, const ServerFlags&, std::span<const TrackEntry>, std::span<const CarEntry>,
                 std::span<const std::string>, std::string_view) = delete;

    // The next listing that passes, or null at the end.
    const Listing* next();

    bool passes(const Listing& listing) const;

  private:
    const Listings& listings_;
    std::size_t position_ = 0;
    const ServerFlags& flags_;
    std::span<const TrackEntry> tracks_;
    std::span<const CarEntry> cars_;
    std::span<const std::string> starred_servers_;
    std::string_view search_;
};

ServerFilter filter_servers(const Listings& listings, const ServerFlags& flags,
                            std::span<const TrackEntry> tracks, std::span<const CarEntry> cars,
                            std::span<const std::string> starred_servers, std::string_view search_lower);
ServerFilter filter_servers(Listings&&, const ServerFlags&, std::span<const TrackEntry>,
                            std::span<const CarEntry>, std::span<const std::string>,
                            std::string_view) = delete;

}  // namespace vd::ac
