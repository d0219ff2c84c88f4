#include "peers/lobby.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <ranges>
#include <span>
#include <type_traits>
#include <unordered_map>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fmt/format.h>

#include "base/text.h"
#include "base/thread.h"
#include "games/assetto_corsa/content/content_lists.h"
#include "json/reader.h"
#include "platform/platform.h"
#include "platform/unicode.h"

namespace vd::ac {

namespace {

// The fields in the order of the lobby's array form.
constexpr std::array<std::string_view, 15> k_field_names = {
    "ip",   "port",    "cport",        "tport",    "name",    "clients", "maxclients", "track",
    "cars", "session", "sessiontypes", "timeleft", "country", "pass",    "pickup"};
constexpr std::size_t k_field_count = k_field_names.size();

template <class Word>
Word load(const char* at) {
    Word word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Whether `n` bytes at `a` and `b` are the same: for the short texts here, without a call into the C
// library. The last eight bytes (or four, or fewer) are compared in loads that may overlap the ones before.
[[gnu::always_inline]] inline bool same_bytes(const char* a, const char* b, std::size_t n) {
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 < n; i += 8)
            if (load<std::uint64_t>(a + i) != load<std::uint64_t>(b + i)) return false;
        return load<std::uint64_t>(a + n - 8) == load<std::uint64_t>(b + n - 8);
    }
    if (n >= 4)
        return load<std::uint32_t>(a) == load<std::uint32_t>(b) &&
               load<std::uint32_t>(a + n - 4) == load<std::uint32_t>(b + n - 4);
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Where a key's field is looked for: a slot from its length and its first and last bytes, which no two
// fields share (the table below does not compile otherwise), so a key is compared with one name at most.
constexpr std::size_t key_slot(std::size_t size, unsigned char first, unsigned char last) {
    return (size + first * 7u + last) % 64;
}

constexpr std::array<int, 64> k_field_slots = [] {
    std::array<int, 64> slots;
    slots.fill(-1);
    for (std::size_t i = 0; i < k_field_count; ++i) {
        const std::string_view name = k_field_names[i];
        const std::size_t slot = key_slot(name.size(), static_cast<unsigned char>(name.front()),
                                          static_cast<unsigned char>(name.back()));
        if (slots[slot] != -1) throw "two fields share a slot";
        slots[slot] = static_cast<int>(i);
    }
    return slots;
}();

// Keys of at most this many bytes are compared in two loads of eight, the name padded with zeros.
constexpr std::size_t k_short_key = 16;

struct PaddedName {
    char bytes[k_short_key] = {};
};

constexpr std::array<PaddedName, k_field_count> k_padded_names = [] {
    std::array<PaddedName, k_field_count> names{};
    for (std::size_t i = 0; i < k_field_count; ++i) {
        if (k_field_names[i].size() > k_short_key) throw "a field's name is longer than a short key";
        for (std::size_t b = 0; b < k_field_names[i].size(); ++b)
            names[i].bytes[b] = k_field_names[i][b];
    }
    return names;
}();

// Sixteen bytes that keep what they are laid over, then sixteen that clear it: loaded from `16 - n`, the
// first `n` bytes kept.
constexpr unsigned char k_keep_first[2 * k_short_key] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                         0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The field a key of 1 to 16 bytes names, or -1; sixteen bytes may be read at `key`, whatever follows it.
[[gnu::always_inline]] inline int short_key_field(const char* key, std::size_t n) {
    const int index = k_field_slots[key_slot(n, static_cast<unsigned char>(key[0]),
                                             static_cast<unsigned char>(key[n - 1]))];
    if (index < 0 || k_field_names[static_cast<std::size_t>(index)].size() != n) return -1;
    const char* name = k_padded_names[static_cast<std::size_t>(index)].bytes;
    const auto* keep = reinterpret_cast<const char*>(k_keep_first) + k_short_key - n;
    const std::uint64_t differ =
        ((load<std::uint64_t>(key) & load<std::uint64_t>(keep)) ^ load<std::uint64_t>(name)) |
        ((load<std::uint64_t>(key + 8) & load<std::uint64_t>(keep + 8)) ^ load<std::uint64_t>(name + 8));
    return differ == 0 ? index : -1;
}

int field_index(std::string_view key) {
    if (key.empty() || key.size() > k_short_key) return -1;
    PaddedName copy;
    std::memcpy(copy.bytes, key.data(), key.size());
    return short_key_field(copy.bytes, key.size());
}

// A decimal integer and nothing else: digits, with a leading "-" only for signed types.
template <class T>
std::optional<T> exact_integer(std::string_view text) {
    using Magnitude = std::make_unsigned_t<T>;
    const bool negative = std::is_signed_v<T> && !text.empty() && text[0] == '-';
    if (negative) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    const Magnitude limit = static_cast<Magnitude>(std::numeric_limits<T>::max()) + (negative ? 1u : 0u);
    Magnitude value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<Magnitude>(c - '0');
        if (value > (limit - digit) / 10) return std::nullopt;
        value = static_cast<Magnitude>(value * 10 + digit);
    }
    return negative ? static_cast<T>(Magnitude{0} - value) : static_cast<T>(value);
}

// A hash of the bytes, eight at a time; the last eight (or fewer) read in fixed-size loads that may
// overlap, so no byte is copied one by one.
std::uint64_t hash_bytes(std::string_view text) {
    constexpr std::uint64_t k_mix = 0x9E3779B97F4A7C15ull;
    const char* p = text.data();
    const std::size_t n = text.size();
    std::uint64_t h = n * k_mix;
    auto take = [&](std::uint64_t word) {
        h = (h ^ word) * k_mix;
        h ^= h >> 29;
    };
    std::size_t i = 0;
    for (; i + 8 < n; i += 8)
        take(load<std::uint64_t>(p + i));
    if (n >= 8) {
        take(load<std::uint64_t>(p + n - 8));
    } else if (n >= 4) {
        take(load<std::uint32_t>(p) | std::uint64_t{load<std::uint32_t>(p + n - 4)} << 32);
    } else {
        take(static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[n / 2]) << 8 |
             static_cast<unsigned char>(p[n - 1]) << 16);
    }
    return h ^ (h >> 32);
}

// One shared copy of each distinct text the lobby repeats (addresses, circuit and car ids, countries),
// with its lower-cased copy made the first time it is asked for: a car id on thousands of servers is
// copied and lower-cased once, and found again by one hash. Not shared between threads.
class Texts {
  public:
    using Id = std::uint32_t;
    static constexpr Id k_empty = ~Id{0};

    Texts() : slots_(1024) {}

    Id find_or_add(std::string_view text) {
        if (text.empty()) return k_empty;
        const std::uint64_t h = hash_bytes(text);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t s = h & mask;; s = (s + 1) & mask) {
            const Slot slot = slots_[s];
            if (slot.entry == 0) break;
            if (slot.hash_low != static_cast<std::uint32_t>(h)) continue;
            const Entry& e = entries_[slot.entry - 1];
            if (e.hash == h && e.view.size() == text.size() &&
                same_bytes(e.view.data(), text.data(), text.size()))
                return slot.entry - 1;
        }
        const auto id = static_cast<Id>(entries_.size());
        SharedText copy(text);
        const std::string_view view = copy.view();
        entries_.push_back(Entry{std::move(copy), view, h, k_empty, false});
        bytes_ += sizeof(Entry) + 2 * sizeof(Id) + k_copy_overhead + text.size();
        if (entries_.size() * 2 > slots_.size()) rehash(slots_.size() * 2);
        place(Slot{id + 1, static_cast<std::uint32_t>(h)});
        return id;
    }

    const SharedText& text(Id id) const { return id == k_empty ? k_none : entries_[id].text; }

    const SharedText& lower(Id id) { return text(lower_id(id)); }

    // The id of the text lower-cased: `id` itself when it has no capitals.
    Id lower_id(Id id) {
        if (id == k_empty) return k_empty;
        if (!entries_[id].lowered) lower_first_time(id);
        return entries_[id].lower;
    }

    // What the distinct copies hold, their bookkeeping here included.
    std::size_t bytes() const { return bytes_; }

  private:
    [[gnu::noinline]] void lower_first_time(Id id) {
        const std::string lowered = to_lower(entries_[id].text.view());
        const Id lower = lowered == entries_[id].text.view() ? id : find_or_add(lowered);
        entries_[id].lower = lower;
        entries_[id].lowered = true;
    }

    struct Entry {
        SharedText text;
        std::string_view view;  // of `text`, looked at without going through its block
        std::uint64_t hash;
        Id lower;  // once `lowered`
        bool lowered;
    };
    // The shared copy's block and string, about.
    static constexpr std::size_t k_copy_overhead = 64;
    static inline const SharedText k_none;

    // An entry's index + 1 (0 where free) beside the low half of its hash: enough to place it, and to tell
    // most other texts apart, without a look at the entry.
    struct Slot {
        Id entry = 0;
        std::uint32_t hash_low = 0;
    };

    void place(Slot slot) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t s = slot.hash_low & mask;
        while (slots_[s].entry != 0)
            s = (s + 1) & mask;
        slots_[s] = slot;
    }

    void rehash(std::size_t size) {
        std::vector<Slot> old(size);
        old.swap(slots_);
        for (const Slot& slot : old)
            if (slot.entry != 0) place(slot);
    }

    std::vector<Entry> entries_;
    std::vector<Slot> slots_;  // a power of two, at most half full
    std::size_t bytes_ = 0;
};

// The bytes of a shared list's items.
template <class T>
std::size_t item_bytes(const SharedList<T>& list) {
    return list.size() * sizeof(T);
}
std::size_t item_bytes(const CarList& list) {
    return 2 * list.size() * sizeof(SharedText);
}

// One shared copy of each distinct list (cars and countries by their texts' ids, session types by their
// values), found again by one hash of what was read for it. Not shared between threads.
template <class List>
class Lists {
  public:
    template <class Make>
    const List& find_or_add(const std::vector<std::uint32_t>& read, Make make) {
        if (read.empty()) return k_none;
        if (auto found = lists_.find(std::span<const std::uint32_t>(read)); found != lists_.end())
            return found->second;
        const List& made = lists_.emplace(read, make()).first->second;
        bytes_ += k_entry_overhead + read.size() * sizeof(std::uint32_t) + item_bytes(made);
        return made;
    }

    // What the distinct lists hold, their bookkeeping here included.
    std::size_t bytes() const { return bytes_; }

  private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::span<const std::uint32_t> values) const {
            return hash_bytes(
                std::string_view(reinterpret_cast<const char*>(values.data()), values.size_bytes()));
        }
    };
    struct Same {
        using is_transparent = void;
        bool operator()(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b) const {
            return std::ranges::equal(a, b);
        }
    };
    // The map's node, the key's and the list's blocks, about.
    static constexpr std::size_t k_entry_overhead = 160;
    static inline const List k_none;

    std::unordered_map<std::vector<std::uint32_t>, List, Hash, Same> lists_;
    std::size_t bytes_ = 0;
};

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// What `to_lower` gives for names this reader has checked are UTF-8, with each character above ASCII
// lower-cased by the platform once and kept for the rest of the read: in the root locale every character
// lower-cases alone as it does among others, but for the capital sigma, whose form depends on the letters
// around it, so a name that holds one goes to the platform whole. Not shared between threads.
class NameLowerCase {
  public:
    NameLowerCase() : slots_(256) {}

    std::string of(std::string_view text) {
        std::string out;
        out.reserve(text.size());
        for (std::size_t i = 0; i < text.size();) {
            std::size_t ascii_end = i;
            while (ascii_end < text.size() && static_cast<unsigned char>(text[ascii_end]) < 0x80)
                ++ascii_end;
            const std::size_t from = out.size();
            out.append(text, i, ascii_end - i);
            std::ranges::transform(out.begin() + static_cast<std::ptrdiff_t>(from), out.end(),
                                   out.begin() + static_cast<std::ptrdiff_t>(from), ascii_lower);
            if (ascii_end == text.size()) break;
            const auto lead = static_cast<unsigned char>(text[ascii_end]);
            const std::size_t n = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            const std::string_view character = text.substr(ascii_end, n);
            if (character == k_capital_sigma) return platform::to_lower_case(text);
            const Slot* kept = find_or_add(character);
            if (kept == nullptr) return platform::to_lower_case(text);
            out.append(kept->lower, kept->size);
            i = ascii_end + n;
        }
        return out;
    }

  private:
    static constexpr std::string_view k_capital_sigma = "\xCE\xA3";
    // At most this many characters are kept; past them, names go to the platform whole.
    static constexpr std::size_t k_max_kept = 4096;

    struct Slot {
        std::uint32_t key = 0;  // the character's bytes, the first lowest; 0 where free
        std::uint8_t size = 0;
        char lower[7] = {};
    };

    static std::uint32_t key_of(std::string_view character) {
        std::uint32_t key = 0;
        for (std::size_t b = 0; b < character.size(); ++b)
            key |= std::uint32_t{static_cast<unsigned char>(character[b])} << (8 * b);
        return key;
    }

    std::size_t slot_of(std::uint32_t key) const {
        const std::size_t mask = slots_.size() - 1;
        std::size_t s = (key * 0x9E3779B1u >> 16) & mask;
        while (slots_[s].key != 0 && slots_[s].key != key)
            s = (s + 1) & mask;
        return s;
    }

    // The character's lower-cased bytes, or null when no more are kept or they would not fit a slot.
    const Slot* find_or_add(std::string_view character) {
        const std::uint32_t key = key_of(character);
        std::size_t s = slot_of(key);
        if (slots_[s].key == key) return &slots_[s];
        if (kept_ == k_max_kept) return nullptr;
        const std::string lower = platform::to_lower_case(character);
        if (lower.size() > sizeof(Slot::lower)) return nullptr;
        if (++kept_ * 2 > slots_.size()) {
            grow();
            s = slot_of(key);
        }
        Slot& slot = slots_[s];
        slot.key = key;
        slot.size = static_cast<std::uint8_t>(lower.size());
        std::memcpy(slot.lower, lower.data(), lower.size());
        return &slot;
    }

    void grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        for (const Slot& slot : old)
            if (slot.key != 0) slots_[slot_of(slot.key)] = slot;
    }

    std::vector<Slot> slots_;  // a power of two, at most half full
    std::size_t kept_ = 0;
};

// A byte a plain run inside a string goes on through: printable ASCII other than a quote or a backslash.
bool is_plain(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x20 && b < 0x80 && b != '"' && b != '\\';
}

// Where the first of the sixteen bytes at `p` that ends a plain run stands, 16 where none does: in one
// look where the processor has the instructions for it (every x86-64 does), else in two of eight bytes.
#if defined(__SSE2__)
[[gnu::always_inline]] inline int run_end_in_16(const char* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Read as signed, control bytes and bytes above ASCII are all below a space.
    const __m128i ends = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))),
        _mm_cmplt_epi8(v, _mm_set1_epi8(0x20)));
    return std::countr_zero(static_cast<unsigned>(_mm_movemask_epi8(ends)) | 0x10000u);
}
#else
// Where eight bytes (as read from memory) hold a quote, a backslash, a control character or a byte above
// ASCII, what ends a plain run inside a string: each such byte's high bit set. Bits may also stand above
// the first such byte, never below it.
std::uint64_t plain_run_ends(std::uint64_t w) {
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    auto zero_byte = [](std::uint64_t v) { return (v - ones) & ~v; };
    return (w | zero_byte(w ^ (ones * '"')) | zero_byte(w ^ (ones * '\\')) | ((w - ones * 0x20) & ~w)) &
           highs;
}

[[gnu::always_inline]] inline int run_end_in_16(const char* p) {
    // The first byte in memory is the lowest.
    if (const std::uint64_t ends = plain_run_ends(load<std::uint64_t>(p))) return std::countr_zero(ends) / 8;
    if (const std::uint64_t ends = plain_run_ends(load<std::uint64_t>(p + 8)))
        return 8 + std::countr_zero(ends) / 8;
    return 16;
}
#endif

// The first byte from `p` that ends a plain run, or `end`.
[[gnu::always_inline]] inline const char* plain_run_end(const char* p, const char* end) {
    for (; end - p >= 16; p += 16)
        if (const int at = run_end_in_16(p); at < 16) return p + at;
    while (p < end && is_plain(*p))
        ++p;
    return p;
}

constexpr std::string_view k_expected = "invalid value, expected struct Listing";

// The lobby's answer read in one pass over its bytes, straight into listings. The text is strict JSON as
// the program's JSON reader takes it (UTF-8, no byte-order mark, white space only space, tab, line feed
// and carriage return, no comments or trailing commas, nesting bounded), with no token made between the
// bytes and the fields. A function that returns false found the text broken, which is final; a
// well-formed value of the wrong shape for its field is read past and marks the listing bad.
class ListingReader {
  public:
    ListingReader() = default;
    explicit ListingReader(std::string_view text) { point_at(text); }

    // Reads on from the start of `text`, the next bytes of the same answer: the shared copies and where
    // it stands in the outermost array are kept.
    void point_at(std::string_view text) {
        text_ = text;
        at_ = text.data();
        end_ = text.data() + text.size();
    }

    // Where the reader stands, to come back to when what follows turns out to run past the bytes so far.
    struct Mark {
        std::size_t at;
        int depth;
        bool outer_first;
    };
    Mark mark() const { return {static_cast<std::size_t>(at_ - text_.data()), depth_, outer_first_}; }
    void go_back(const Mark& mark) {
        at_ = text_.data() + mark.at;
        depth_ = mark.depth;
        outer_first_ = mark.outer_first;
    }
    // Every byte has been looked at.
    bool out_of_bytes() const { return at_ == end_; }

    // One value as a listing. After it, `bad()` tells whether it was of the wrong shape and `failure()`
    // why; a listing that is not bad has its lists and lower-cased copies filled by `complete`.
    bool listing(Listing& l) {
        bad_ = false;
        failure_.clear();
        track_ = Texts::k_empty;
        car_ids_.clear();
        country_ids_.clear();
        session_types_.clear();
        space();
        if (at_ == end_) return false;
        if (*at_ == '{') {
            std::uint32_t seen = 0;
            int index = -1;
            if (!object([&] { return member_field(index); },
                        [&] {
                            // Unknown keys, repeated or not, are not ours to judge.
                            if (index < 0) return skip();
                            if (seen & (1u << index)) {
                                if (failure_.empty())
                                    failure_ = fmt::format("duplicate field `{}`",
                                                           k_field_names[static_cast<std::size_t>(index)]);
                                return wrong();
                            }
                            seen |= 1u << index;
                            return field(l, index);
                        }))
                return false;
        } else if (*at_ == '[') {
            std::size_t i = 0;
            if (!array([&] { return i < k_field_count ? field(l, static_cast<int>(i++)) : wrong(); }))
                return false;
        } else if (!wrong()) {
            return false;
        }
        if (bad_ && failure_.empty()) failure_ = std::string(k_expected);
        return true;
    }

    bool bad() const { return bad_; }
    // What the shared copies hold.
    std::size_t pooled_bytes() const {
        return texts_.bytes() + addresses_.bytes() + car_lists_.bytes() + countries_.bytes() +
               session_type_lists_.bytes();
    }
    std::string& failure() { return failure_; }

    void complete(Listing& l) {
        // Cars that differ only in case are another list: the ids are kept as the lobby spells them.
        l.cars = car_lists_.find_or_add(car_ids_, [&] {
            std::vector<SharedText> ids;
            std::vector<SharedText> lower;
            ids.reserve(car_ids_.size());
            lower.reserve(car_ids_.size());
            for (Texts::Id id : car_ids_) {
                ids.push_back(texts_.text(id));
                lower.push_back(texts_.lower(id));
            }
            return CarList(ids, lower);
        });
        l.country = countries_.find_or_add(country_ids_, [&] {
            std::vector<SharedText> country;
            country.reserve(country_ids_.size());
            for (Texts::Id id : country_ids_)
                country.push_back(texts_.text(id));
            return SharedList<SharedText>(std::move(country));
        });
        l.sessiontypes = session_type_lists_.find_or_add(session_types_, [&] {
            return SharedList<std::uint32_t>(std::vector<std::uint32_t>(session_types_));
        });
        l.track_lower = texts_.lower(track_);
        l.name_lower = name_lower_case_.of(l.name);
    }

    // The outermost array: opened, then element by element (`more` false after its closing bracket).
    bool begin_outer() {
        space();
        return at_ < end_ && *at_ == '[' && open();
    }
    bool next_outer(bool& more) {
        space();
        if (at_ == end_) return false;
        if (*at_ == ']') {
            close();
            more = false;
            return true;
        }
        if (!outer_first_) {
            if (*at_ != ',') return false;
            ++at_;
        }
        outer_first_ = false;
        more = true;
        return true;
    }
    // Nothing but white space left.
    bool at_end() {
        space();
        return at_ == end_;
    }

  private:
    // The lobby writes no white space between tokens: the first byte tells, without a loop.
    [[gnu::always_inline]] void space() {
        if (at_<end_&& static_cast<unsigned char>(*at_)> ' ') return;
        while (at_ < end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t'))
            ++at_;
    }

    // The outermost array is one level deep; one opened at `k_lobby_max_depth` levels is broken.
    bool open() {
        if (depth_ >= k_lobby_max_depth) return false;
        ++depth_;
        ++at_;
        return true;
    }
    void close() {
        --depth_;
        ++at_;
    }

    // At '[': `each` reads one element (it starts at white space).
    template <class Each>
    bool array(Each each) {
        if (!open()) return false;
        space();
        if (at_ < end_ && *at_ == ']') {
            close();
            return true;
        }
        for (;;) {
            if (!each()) return false;
            space();
            if (at_ == end_) return false;
            if (*at_ == ']') {
                close();
                return true;
            }
            if (*at_ != ',') return false;
            ++at_;
        }
    }

    // At '{': `key` reads a member's key, `each` its value (both start at white space).
    template <class Key, class Each>
    bool object(Key key, Each each) {
        if (!open()) return false;
        space();
        if (at_ < end_ && *at_ == '}') {
            close();
            return true;
        }
        for (;;) {
            space();
            if (!key()) return false;
            space();
            if (at_ == end_ || *at_ != ':') return false;
            ++at_;
            if (!each()) return false;
            space();
            if (at_ == end_) return false;
            if (*at_ == '}') {
                close();
                return true;
            }
            if (*at_ != ',') return false;
            ++at_;
        }
    }

    // A member's key, as the field it names (-1 for a key the listing does not read).
    bool member_field(int& index) {
        if (at_ == end_ || *at_ != '"') return false;
        // Every field's name is plain and short: such a key is matched where it stands.
        const char* const start = at_ + 1;
        if (end_ - start >= 16) {
            const int n = run_end_in_16(start);
            if (n < 16 && start[n] == '"') {
                index = n == 0 ? -1 : short_key_field(start, static_cast<std::size_t>(n));
                at_ = start + n + 1;
                return true;
            }
        }
        std::string_view key;
        if (!string(key)) return false;
        index = field_index(key);
        return true;
    }

    bool member_key() {
        if (at_ == end_ || *at_ != '"') return false;
        std::string_view ignored;
        return string(ignored);
    }

    // At the opening quote: the contents, a view of the text where there is no escape, else of a copy
    // with the escapes resolved (valid until the next string).
    [[gnu::always_inline]] bool string(std::string_view& out) {
        // Keys and ids, most strings here, are plain and short: their closing quote is found in one or two
        // looks, and a longer string goes on from where they stopped.
        const char* const start = at_ + 1;
        const char* p = start;
        if (end_ - start >= 32) {
            p += run_end_in_16(p);
            if (p == start + 16) p += run_end_in_16(p);
            if (p < start + 32 && *p == '"') {
                out = std::string_view(start, static_cast<std::size_t>(p - start));
                at_ = p + 1;
                return true;
            }
        }
        return any_string(start, p, out);
    }

    // The string from `start`, plain up to `p`.
    [[gnu::noinline]] bool any_string(const char* start, const char* p, std::string_view& out) {
        for (;;) {
            p = plain_run_end(p, end_);
            if (p == end_) return false;
            const auto c = static_cast<unsigned char>(*p);
            if (c == '"') {
                out = std::string_view(start, static_cast<std::size_t>(p - start));
                at_ = p + 1;
                return true;
            }
            if (c == '\\') {
                at_ = p;
                return escaped(start, out);
            }
            if (c < 0x20) return false;
            // Characters above ASCII, as many as follow one another.
            do {
                const std::size_t n = utf8_sequence_length(text_, static_cast<std::size_t>(p - text_.data()));
                if (n == 0) return false;
                p += n;
            } while (p < end_ && static_cast<unsigned char>(*p) >= 0x80);
        }
    }

    // One character: an ASCII byte or a well-formed UTF-8 sequence.
    bool character() {
        if (static_cast<unsigned char>(*at_) < 0x80) {
            ++at_;
            return true;
        }
        const std::size_t n = utf8_sequence_length(text_, static_cast<std::size_t>(at_ - text_.data()));
        at_ += n;
        return n != 0;
    }

    // The rest of a string from its first backslash, the plain part before it from `start`.
    bool escaped(const char* start, std::string_view& out) {
        scratch_.assign(start, at_);
        for (;;) {
            if (at_ == end_) return false;
            const auto c = static_cast<unsigned char>(*at_);
            if (c == '"') {
                ++at_;
                out = scratch_;
                return true;
            }
            if (c < 0x20) return false;
            if (c != '\\') {
                // A plain run, or a character above ASCII, copied whole.
                const char* from = at_;
                if (is_plain(*at_)) {
                    at_ = plain_run_end(at_, end_);
                } else if (!character()) {
                    return false;
                }
                scratch_.append(from, at_);
                continue;
            }
            if (end_ - at_ < 2) return false;
            const char e = at_[1];
            at_ += 2;
            if (e != 'u') {
                const std::optional<char> plain = json::short_escape(e);
                if (!plain) return false;
                scratch_ += *plain;
                continue;
            }
            std::uint32_t cp = 0;
            if (!hex4(cp) || (cp >= 0xDC00 && cp <= 0xDFFF)) return false;
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                std::uint32_t low = 0;
                if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') return false;
                at_ += 2;
                if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            }
            json::append_utf8(scratch_, cp);
        }
    }

    bool hex4(std::uint32_t& out) {
        if (end_ - at_ < 4) return false;
        for (int k = 0; k < 4; ++k) {
            const char c = *at_++;
            int v = -1;
            if (c >= '0' && c <= '9') v = c - '0';
            if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
            if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
            if (v < 0) return false;
            out = out * 16 + static_cast<std::uint32_t>(v);
        }
        return true;
    }

    // A number's text, as JSON's grammar has it.
    bool number(std::string_view& out) {
        const char* const start = at_;
        const char* p = at_;
        auto digits = [&] {
            if (p == end_ || !is_digit(*p)) return false;
            while (p < end_ && is_digit(*p))
                ++p;
            return true;
        };
        if (p < end_ && *p == '-') ++p;
        if (p < end_ && *p == '0') {
            ++p;
        } else if (!digits()) {
            return false;
        }
        if (p < end_ && *p == '.') {
            ++p;
            if (!digits()) return false;
        }
        if (p < end_ && (*p == 'e' || *p == 'E')) {
            ++p;
            if (p < end_ && (*p == '+' || *p == '-')) ++p;
            if (!digits()) return false;
        }
        at_ = p;
        out = std::string_view(start, static_cast<std::size_t>(p - start));
        return true;
    }

    bool word(std::string_view w) {
        if (static_cast<std::size_t>(end_ - at_) < w.size() || !same_bytes(at_, w.data(), w.size()))
            return false;
        at_ += w.size();
        return true;
    }

    // Reads one well-formed value and drops it.
    bool skip() {
        space();
        if (at_ == end_) return false;
        std::string_view ignored;
        switch (*at_) {
            case '"':
                return string(ignored);
            case '[':
                return array([&] { return skip(); });
            case '{':
                return object([&] { return member_key(); }, [&] { return skip(); });
            case 't':
                return word("true");
            case 'f':
                return word("false");
            case 'n':
                return word("null");
            default:
                return number(ignored);
        }
    }

    bool wrong() {
        bad_ = true;
        return skip();
    }

    bool text(std::string& out) {
        space();
        if (at_ == end_ || *at_ != '"') return wrong();
        std::string_view s;
        if (!string(s)) return false;
        out.assign(s);
        return true;
    }

    bool shared(Texts& pool, Texts::Id& out) {
        space();
        if (at_ == end_ || *at_ != '"') return wrong();
        std::string_view s;
        if (!string(s)) return false;
        out = pool.find_or_add(s);
        return true;
    }

    bool shared(Texts& pool, SharedText& out, Texts::Id& id) {
        if (!shared(pool, id)) return false;
        out = pool.text(id);
        return true;
    }

    // The usual integer, up to nineteen digits without a sign, read in one pass: false, with nothing read,
    // for anything else (a sign, a leading zero, a fraction or an exponent, more digits).
    template <class T>
    [[gnu::always_inline]] bool plain_digits(T& out) {
        constexpr std::ptrdiff_t k_max_digits = 19;  // below 2^64 whatever they are
        const char* p = at_;
        std::uint64_t value = 0;
        while (p < end_ && p - at_ < k_max_digits && is_digit(*p)) {
            value = value * 10 + static_cast<std::uint64_t>(*p - '0');
            ++p;
        }
        if (p == at_ || (*at_ == '0' && p - at_ > 1)) return false;
        if (p < end_ && (is_digit(*p) || *p == '.' || *p == 'e' || *p == 'E')) return false;
        at_ = p;
        if (value <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
            out = static_cast<T>(value);
        } else {
            bad_ = true;
        }
        return true;
    }

    // A JSON integer in range, or a string that is exactly one.
    template <class T>
    bool integer(T& out) {
        space();
        if (at_ == end_) return false;
        if (plain_digits(out)) return true;
        std::string_view digits;
        if (*at_ == '"') {
            if (!string(digits)) return false;
        } else if (*at_ == '-' || is_digit(*at_)) {
            if (!number(digits)) return false;
        } else {
            return wrong();
        }
        if (auto v = exact_integer<T>(digits)) {
            out = *v;
        } else {
            bad_ = true;
        }
        return true;
    }

    bool boolean(bool& out) {
        space();
        if (at_ < end_ && *at_ == 't') {
            out = true;
            return word("true");
        }
        if (at_ < end_ && *at_ == 'f') {
            out = false;
            return word("false");
        }
        return wrong();
    }

    // At most `k_lobby_max_list` values; the rest of a longer list is read past and marks the listing bad.
    template <class T, class ReadOne>
    bool list(std::vector<T>& out, ReadOne read_one) {
        space();
        if (at_ == end_ || *at_ != '[') return wrong();
        out.clear();
        return array([&] {
            if (out.size() == k_lobby_max_list) return wrong();
            T item{};
            if (!read_one(item)) return false;
            out.push_back(item);
            return true;
        });
    }

    bool field(Listing& l, int index) {
        Texts::Id ip = Texts::k_empty;
        switch (index) {
            case 0:
                return shared(addresses_, l.ip, ip);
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
                return shared(texts_, l.track, track_);
            case 8:
                return list(car_ids_, [&](Texts::Id& id) { return shared(texts_, id); });
            case 9:
                return integer(l.session);
            case 10:
                return list(session_types_, [&](std::uint32_t& v) { return integer(v); });
            case 11:
                return integer(l.timeleft);
            case 12:
                return list(country_ids_, [&](Texts::Id& id) { return shared(texts_, id); });
            case 13:
                return boolean(l.pass);
            case 14:
                return boolean(l.pickup);
            default:
                return skip();
        }
    }

    std::string_view text_;
    const char* at_ = nullptr;
    const char* end_ = nullptr;
    // Circuit and car ids and countries, a few dozen that nearly every listing looks up, apart from the
    // addresses, one or a few a server, so that the ids' table stays small enough to be found in cache.
    Texts texts_;
    Texts addresses_;
    NameLowerCase name_lower_case_;
    Lists<CarList> car_lists_;
    Lists<SharedList<SharedText>> countries_;
    Lists<SharedList<std::uint32_t>> session_type_lists_;
    int depth_ = 0;
    bool outer_first_ = true;
    bool bad_ = false;
    std::string failure_;
    std::string scratch_;
    Texts::Id track_ = Texts::k_empty;
    std::vector<Texts::Id> car_ids_;
    std::vector<Texts::Id> country_ids_;
    std::vector<std::uint32_t> session_types_;
};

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
    if (blocks_.empty() || blocks_.back().size() == k_block) blocks_.emplace_back().reserve(k_block);
    ++size_;
    return blocks_.back().emplace_back();
}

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

void lower_case_copies(Listing& listing) {
    listing.name_lower = to_lower(listing.name);
    listing.track_lower = to_lower(listing.track);
}

namespace {

// Driver counts from 0 to this less one each have a pile of their own; larger ones share the last.
constexpr std::size_t k_driver_piles = 256;

// A name's eight bytes from `at` as one number in their order, zeros past its end.
std::uint64_t name_word(std::string_view name, std::size_t at) {
    if (at + 8 <= name.size()) {
        const auto word = load<std::uint64_t>(name.data() + at);
        return std::endian::native == std::endian::little ? std::byteswap(word) : word;
    }
    std::uint64_t word = 0;
    for (std::size_t b = at; b < at + 8; ++b)
        word = word << 8 | (b < name.size() ? static_cast<unsigned char>(name[b]) : 0u);
    return word;
}

struct DriversKey {
    std::uint32_t drivers;
    std::uint32_t position;
    std::uint64_t word;  // eight bytes of the name, from where the names compared with it start to differ
    std::string_view name;
};

// Keys whose names agree in their first `depth` bytes, still to be ordered.
struct NameRun {
    std::size_t begin;
    std::size_t end;
    std::size_t depth;
};

// Orders keys whose names agree in their first `depth` bytes, in byte order and by position for equal
// names: by the names' next eight bytes, and where those agree too, eight bytes further, until no name goes
// on; names that agree up to their ends by length. A name is looked at eight bytes at a time, once for each
// depth it shares with another, rather than compared whole with each name it meets. `runs` is room to work
// in, empty before and after.
void order_by_name(std::span<DriversKey> keys, std::size_t depth, std::vector<NameRun>& runs) {
    using Run = NameRun;
    runs.push_back(Run{0, keys.size(), depth});
    while (!runs.empty()) {
        const Run run = runs.back();
        runs.pop_back();
        const auto first = keys.begin() + static_cast<std::ptrdiff_t>(run.begin);
        const auto last = keys.begin() + static_cast<std::ptrdiff_t>(run.end);
        bool goes_on = false;
        bool all_alike = true;
        for (auto k = first; k != last; ++k) {
            k->word = name_word(k->name, run.depth);
            goes_on |= k->name.size() > run.depth + 8;
            all_alike &= k->word == first->word;
        }
        if (goes_on && all_alike) {
            // Names alike so far, however long, are looked at further without a sort at each step.
            runs.push_back(Run{run.begin, run.end, run.depth + 8});
            continue;
        }
        if (!goes_on) {
            std::sort(first, last, [](const DriversKey& a, const DriversKey& b) {
                if (a.word != b.word) return a.word < b.word;
                if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
                return a.position < b.position;
            });
            continue;
        }
        std::sort(first, last, [](const DriversKey& a, const DriversKey& b) { return a.word < b.word; });
        for (std::size_t i = run.begin; i < run.end;) {
            std::size_t j = i + 1;
            while (j < run.end && keys[j].word == keys[i].word)
                ++j;
            if (j - i > 1) runs.push_back(Run{i, j, run.depth + 8});
            i = j;
        }
    }
}

std::vector<std::uint32_t> order_by_drivers(const Listings& servers) {
    // Dealt out into piles by their drivers, most first, then each pile sorted by the drivers (which differ
    // only in the last pile) and the name's first eight bytes as one number in their order, held side by
    // side. Names, many of which start alike, are looked at further only where those are equal, through a
    // view held in the key rather than through the listing; the position last, which keeps the lobby's order
    // for equal keys.
    auto pile = [](std::uint32_t drivers) {
        return k_driver_piles - 1 - std::min<std::size_t>(drivers, k_driver_piles - 1);
    };
    std::array<std::uint32_t, k_driver_piles + 1> pile_start{};
    for (const Listing& l : servers)
        ++pile_start[pile(l.clients) + 1];
    for (std::size_t p = 1; p <= k_driver_piles; ++p)
        pile_start[p] += pile_start[p - 1];

    std::vector<DriversKey> keys(servers.size());
    std::array<std::uint32_t, k_driver_piles> next;
    std::copy_n(pile_start.begin(), k_driver_piles, next.begin());
    for (std::uint32_t i = 0; i < servers.size(); ++i) {
        const std::string& name = servers[i].name;
        keys[next[pile(servers[i].clients)]++] = DriversKey{servers[i].clients, i, name_word(name, 0), name};
    }
    std::vector<NameRun> runs;
    auto same_start = [](const DriversKey& a, const DriversKey& b) {
        return a.drivers == b.drivers && a.word == b.word;
    };
    for (std::size_t p = 0; p < k_driver_piles; ++p) {
        const std::span<DriversKey> in_pile(keys.begin() + pile_start[p], keys.begin() + pile_start[p + 1]);
        std::sort(in_pile.begin(), in_pile.end(), [](const DriversKey& a, const DriversKey& b) {
            if (a.drivers != b.drivers) return a.drivers > b.drivers;
            return a.word < b.word;
        });
        for (std::size_t i = 0; i < in_pile.size();) {
            std::size_t j = i + 1;
            while (j < in_pile.size() && same_start(in_pile[j], in_pile[i]))
                ++j;
            if (j - i > 1) order_by_name(in_pile.subspan(i, j - i), 8, runs);
            i = j;
        }
    }
    std::vector<std::uint32_t> order(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        order[i] = keys[i].position;
    return order;
}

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

bool ServerFilter::passes(const Listing& l) const {
    if (flags_.drivers_on_it && l.clients == 0) return false;
    if (flags_.no_password && l.pass) return false;
    if (flags_.everything_installed && !match_name(l.track, l.cars, tracks_, cars_).empty()) return false;
    if (flags_.starred &&
        std::find(starred_servers_.begin(), starred_servers_.end(), server_key(l)) == starred_servers_.end())
        return false;
    if (search_.empty()) return true;
    auto holds = [&](std::string_view text) { return text.find(search_) != std::string_view::npos; };
    return holds(l.name_lower) || holds(l.track_lower) || std::ranges::any_of(l.cars.lower(), holds);
}

ServerFilter filter_servers(const Listings& listings, const ServerFlags& flags,
                            std::span<const TrackEntry> tracks, std::span<const CarEntry> cars,
                            std::span<const std::string> starred_servers, std::string_view search_lower) {
    return ServerFilter(listings, flags, tracks, cars, starred_servers, search_lower);
}

}  // namespace vd::ac
