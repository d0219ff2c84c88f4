// The lobby's answer read as it arrives. Where its pieces are:
//   lobby_reader.cpp              here: the answer piece by piece, within its bounds, into one list
//   lobby_listing_reader.h/.cpp   one listing, from its bytes to its fields in one pass
//   lobby_shared.h/.cpp           one copy of each text and list the servers repeat, and names lower-cased
//   lobby_order.h/.cpp            the order by drivers, made once the list is read
//   lobby.h/.cpp                  what a listing is, asking the hosts, narrowing the list for ONLINE
//
// Why it is shaped so:
// - The bounds. Anyone on the way can answer a plain-HTTP request, with anything: the reader keeps at most
//   `k_lobby_max_servers` usable listings and `k_lobby_max_bytes` of memory (a list cut there says so),
//   nests at most `k_lobby_max_depth` deep, takes lists of at most `k_lobby_max_list` values; the HTTP
//   client stops an answer at 64 MiB. A listing of the wrong shape is passed over, broken JSON ends the
//   read with no servers.
// - The one pass. The real list is about 9,000 servers, 8 MB: it is read straight from the bytes into
//   listings, with no tree or token between, and never held whole. Each piece the HTTP client hands on is
//   read where it lies; only the listing its end cuts (or comes within `hold_back` of) is kept, and
//   finished with the next piece's first bytes. The result is the same however the answer came split.
// - Where the time went. `lobby_bench` times the read against a general JSON library's tree of the same
//   answer. Read through a document first, it took 0.62 of that time; the one pass made it 0.27. Then, in
//   turn: a key found by one table look from its length and end bytes, the end of a string found sixteen
//   bytes at a time, repeated texts and lists found again by one hash and shared, names lower-cased a
//   character at a time with the platform asked once for each character, numbers converted in the loop
//   that checks them, and the order by drivers dealt into piles and sorted on eight bytes of the names at
//   a time. It is fast enough: keep it as it is.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "base/text.h"
#include "peers/lobby.h"
#include "peers/lobby_listing_reader.h"
#include "peers/lobby_order.h"

namespace vd::ac {

using lobby_detail::ListingReader;
using lobby_detail::order_by_drivers;

namespace {

std::size_t heap_bytes(const std::string& text) {
    return text.capacity() > 15 ? text.capacity() + 1 : 0;
}

// What one listing holds beyond its place in the list and the pool's shared copies.
std::size_t own_bytes(const Listing& l) {
    return heap_bytes(l.name) + heap_bytes(l.name_lower);
}

}  // namespace

struct LobbyBodyReader::Work {
    enum class Stage : std::uint8_t { Before, Inside, After, Cut, Broken };

    Work(std::size_t max_servers, std::size_t max_bytes, std::size_t buffer_limit, std::size_t hold_back)
        : max_servers(max_servers),
          max_bytes(max_bytes),
          buffer_limit(buffer_limit),
          hold_back(std::max<std::size_t>(hold_back, 1)) {}

    std::size_t max_servers;
    std::size_t max_bytes;
    std::size_t buffer_limit;
    // No listing is begun this near a piece's end (unless it is the last): it is left to be read with the
    // next piece, where it is more likely whole, rather than read twice.
    std::size_t hold_back;
    ListingReader reader;
    Stage stage = Stage::Before;
    bool opened = false;
    // The bytes not read yet, from where the reader stands; until the list opens, all of the answer.
    std::string pending;
    // While what `pending` begins is longer than a piece's first bytes finish, it is gathered whole until
    // it holds this many, then read again.
    std::size_t read_at = 0;
    // Set once a listing has shown bytes that are not UTF-8: the answer from there on is read mended, as
    // the whole answer would be, for mending leaves what comes before those bytes as it is.
    bool mending = false;
    bool start_mending = false;
    Utf8Mender mender;
    // The element after the mark has been weighed against the limits. Read again once more bytes have
    // come, it is not weighed again: its first try may have added to the shared copies.
    bool weighed = false;
    // Read into blocks that never move: the list grows without holding an old copy beside a larger one.
    Listings listings;
    std::size_t listings_bytes = 0;

    // What the listings hold once in their list, the shared copies counted once.
    std::size_t held() const {
        return listings_bytes + reader.pooled_bytes() +
               listings.size() * (sizeof(Listing) + sizeof(std::uint32_t));
    }

    // Each piece is read where it lies, but for the listing its end cuts or comes near: that one's bytes
    // are kept, and finished with the next piece's first bytes, lent to them, before the rest of that piece
    // is read where it lies in its turn. Only a listing longer than those bytes is read more than once.
    void take(std::string_view piece, bool last) {
        if (stage == Stage::Cut) return;
        if (stage == Stage::Broken) {
            if (!opened) keep(piece);
            return;
        }
        std::string mended;
        if (mending) {
            mended = mender.take(piece, last);
            piece = mended;
        }
        if (!pending.empty()) {
            if (!last && pending.size() + piece.size() < read_at) {
                keep(piece);
                return;
            }
            const std::size_t junction = pending.size();
            const std::size_t lent =
                last ? piece.size()
                     : std::min(piece.size(),
                                std::max(hold_back, read_at > junction ? read_at - junction : 0));
            keep(piece.substr(0, lent));
            const std::size_t done = read_some(pending, last, junction);
            if (start_mending)
                return mend_from(std::string_view(pending).substr(done), piece.substr(lent), last);
            if (done < junction || stage == Stage::Broken) {
                pending.erase(0, done);
                keep(piece.substr(lent));
                read_at = 2 * pending.size();
                return;
            }
            piece.remove_prefix(done - junction);
            pending.clear();
        }
        const std::size_t done = read_some(piece, last, stop_line(piece, last));
        if (start_mending) return mend_from(piece.substr(done), {}, last);
        keep(piece.substr(done));
        read_at = pending.size() > hold_back ? 2 * pending.size() : 0;
    }

    std::size_t stop_line(std::string_view bytes, bool last) const {
        return last ? bytes.size() : bytes.size() - std::min(hold_back, bytes.size());
    }

    void keep(std::string_view piece) {
        const std::size_t needed = pending.size() + piece.size();
        if (needed > pending.capacity())
            pending.reserve(std::max(needed, std::min(2 * pending.capacity(), buffer_limit)));
        pending.append(piece);
    }

    // What is unread, from a listing with bytes that are not UTF-8 on, is mended and read on.
    void mend_from(std::string_view unread, std::string_view rest, bool last) {
        start_mending = false;
        mending = true;
        std::string mended = mender.take(std::string(unread) + std::string(rest), last);
        pending = std::move(mended);
        pending.erase(0, read_some(pending, last, stop_line(pending, last)));
        read_at = pending.size() > hold_back ? 2 * pending.size() : 0;
    }

    // Reads on through `bytes`, beginning no element at `stop` or past it; how many of them are done with.
    std::size_t read_some(std::string_view bytes, bool last, std::size_t stop) {
        reader.point_at(bytes);
        for (;;) {
            const ListingReader::Mark mark = reader.mark();
            switch (stage) {
                case Stage::Before:
                    if (reader.begin_outer()) {
                        stage = Stage::Inside;
                        opened = true;
                        continue;
                    }
                    if (!reader.out_of_bytes() || last) stage = Stage::Broken;
                    return 0;
                case Stage::Inside: {
                    if (mark.at >= stop) return mark.at;
                    bool more = false;
                    if (!reader.next_outer(more)) {
                        // A byte no list goes on with, mended or not.
                        if (!reader.out_of_bytes() || last) stage = Stage::Broken;
                        return mark.at;
                    }
                    if (!more) {
                        stage = Stage::After;
                        continue;
                    }
                    if (!weighed) {
                        if (listings.size() >= max_servers || held() > max_bytes) {
                            stage = Stage::Cut;
                            return bytes.size();
                        }
                        weighed = true;
                    }
                    Listing& listing = listings.emplace_back();
                    const bool read = reader.listing(listing);
                    if (!read || (!last && reader.out_of_bytes())) {
                        // A bare number may go on in the next bytes: a listing counts once a byte follows it.
                        listings.pop_back();
                        reader.go_back(mark);
                        return read ? mark.at : stuck(bytes, mark.at, last);
                    }
                    weighed = false;
                    if (reader.bad() || !is_usable(listing)) {
                        listings.pop_back();
                        continue;
                    }
                    reader.complete(listing);
                    listings_bytes += own_bytes(listing);
                    continue;
                }
                case Stage::After:
                    if (!reader.at_end()) stage = Stage::Broken;
                    return bytes.size();
                case Stage::Cut:
                case Stage::Broken:
                    return bytes.size();
            }
        }
    }

    // The listing from `from` could not be read: it may run past the bytes so far, or be broken. Bytes in
    // it or after it that are not UTF-8 make the answer one to mend, from the listing on.
    std::size_t stuck(std::string_view bytes, std::size_t from, bool last) {
        const std::string_view rest = bytes.substr(from);
        if (!mending && !is_valid_utf8(rest.substr(0, last ? rest.size() : utf8_finished_size(rest)))) {
            start_mending = true;
        } else if (last) {
            stage = Stage::Broken;
        }
        return from;
    }

    ServerList list() {
        if (stage != Stage::After && stage != Stage::Cut) return {};
        ServerList out;
        out.cut = stage == Stage::Cut;
        listings.shrink_to_fit();
        out.bytes = held();
        out.servers = std::move(listings);
        out.by_drivers = order_by_drivers(out.servers);
        return out;
    }
};

LobbyBodyReader::LobbyBodyReader(std::size_t max_servers, std::size_t max_bytes, std::size_t buffer_limit,
                                 std::size_t hold_back)
    : work_(std::make_unique<Work>(max_servers, max_bytes, buffer_limit, hold_back)) {}
LobbyBodyReader::LobbyBodyReader(LobbyBodyReader&&) noexcept = default;
LobbyBodyReader& LobbyBodyReader::operator=(LobbyBodyReader&&) noexcept = default;
LobbyBodyReader::~LobbyBodyReader() = default;

void LobbyBodyReader::take(std::string_view piece) {
    work_->take(piece, false);
}

ServerList LobbyBodyReader::finish() {
    work_->take({}, true);
    return work_->list();
}

std::string_view LobbyBodyReader::answer_start() const {
    if (work_->opened) return "[";
    return work_->pending;
}

ServerList read_lobby_body(std::string_view body, std::size_t max_servers, std::size_t max_bytes) {
    LobbyBodyReader reader(max_servers, max_bytes);
    reader.take(body);
    return reader.finish();
}

ListingRead read_listing(std::string_view value) {
    ListingReader reader(value);
    Listing listing;
    ListingRead out;
    if (!reader.listing(listing) || !reader.at_end()) {
        out.syntax_failed = true;
        return out;
    }
    if (reader.bad()) {
        out.failure = std::move(reader.failure());
        return out;
    }
    reader.complete(listing);
    out.listing = std::move(listing);
    return out;
}

}  // namespace vd::ac
