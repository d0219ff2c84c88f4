/*
 * Reads the lobby's JSON text by moving one cursor, `at_`, towards `end_`, building no tree of
 * values. `begin_outer` opens the outer array, `next_outer` steps to each element, `listing` reads
 * it, and `complete` then turns the ids that call collected into shared lists, so it has to run
 * before the next `listing` resets them. Two kinds of failure are kept apart: a method returns
 * false when the text is not JSON or ends too soon, while a well-formed value of the wrong type
 * sets `bad_` and is stepped over. The scratch buffer, the nesting depth and the id vectors are
 * shared by the methods, and a string read with escapes is good only until the next such string.
 */
#include "peers/lobby_listing_reader.h"

#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>

#include <fmt/format.h>

#include "base/text.h"
#include "json/reader.h"
#include "platform/byte_scan.h"

namespace vd::ac::lobby_detail {

namespace {

// The fields in the order of the lobby's array form.
constexpr std::array<std::string_view, 15> k_field_names = {
    "ip",   "port",    "cport",        "tport",    "name",    "clients", "maxclients", "track",
    "cars", "session", "sessiontypes", "timeleft", "country", "pass",    "pickup"};
constexpr std::size_t k_field_count = k_field_names.size();

// Where a key's field is looked for: a slot from its length and its first and last bytes, which no two
// fields share (the table below does not compile otherwise), so a key is compared with one name at most.
constexpr std::size_t key_slot(std::size_t size, unsigned char first, unsigned char last) {
    // For "ip" this is (2 + 105 * 7 + 112) % 64 = 849 % 64 = slot 17.
    return (size + first * 7u + last) % 64;
}

constexpr std::array<int, 64> k_field_slots = [] {
    std::array<int, 64> slots;
    // -1 marks a slot no field uses, which lets most unknown keys go without comparing any bytes.
    slots.fill(-1);
    for (std::size_t i = 0; i < k_field_count; ++i) {
        const std::string_view name = k_field_names[i];
        const std::size_t slot = key_slot(name.size(), static_cast<unsigned char>(name.front()),
                                          static_cast<unsigned char>(name.back()));
        // A throw reached while a constant is evaluated stops the build, so a new field that
        // collides with another needs a different `key_slot` formula.
        if (slots[slot] != -1) throw "two fields share a slot";
        slots[slot] = static_cast<int>(i);
    }
    return slots;
}();

// Keys of at most this many bytes are compared in two loads of eight, the name padded with zeros.
constexpr std::size_t k_short_key = 16;

// The zero fill matters: the bytes past a key's end are masked to zero before the comparison, so
// the bytes past a name's end must be zero as well.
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
    // `n` must be at least 1, as the key's first and last bytes pick the slot.
    const int index = k_field_slots[key_slot(n, static_cast<unsigned char>(key[0]),
                                             static_cast<unsigned char>(key[n - 1]))];
    // The lengths are compared as well because a key may itself end in zero bytes, decoded from
    // escapes, which would look the same as the name's padding.
    if (index < 0 || k_field_names[static_cast<std::size_t>(index)].size() != n) return -1;
    const char* name = k_padded_names[static_cast<std::size_t>(index)].bytes;
    // With n = 4 the mask is loaded from offset 12: four bytes of 0xFF, then twelve of zero, so
    // whatever follows the key in the text drops out.
    const auto* keep = reinterpret_cast<const char*>(k_keep_first) + k_short_key - n;
    // XOR leaves a non-zero bit wherever key and name differ; the two halves are joined so that
    // one test settles all sixteen bytes.
    const std::uint64_t differ =
        ((load<std::uint64_t>(key) & load<std::uint64_t>(keep)) ^ load<std::uint64_t>(name)) |
        ((load<std::uint64_t>(key + 8) & load<std::uint64_t>(keep + 8)) ^ load<std::uint64_t>(name + 8));
    return differ == 0 ? index : -1;
}

int field_index(std::string_view key) {
    // The empty key is refused here because `short_key_field` reads the byte at `n - 1`.
    if (key.empty() || key.size() > k_short_key) return -1;
    // The copy gives sixteen readable bytes even for a key that stands at the very end of the
    // text.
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
    // A negative number may go one further than a positive one: for 64 bits, -9223372036854775808
    // is in range and 9223372036854775808 is not.
    const Magnitude limit = static_cast<Magnitude>(std::numeric_limits<T>::max()) + (negative ? 1u : 0u);
    Magnitude value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<Magnitude>(c - '0');
        // Tested before multiplying, so `value` never wraps. With 16 unsigned bits, "65535"
        // reaches 6553 and then 5: (65535 - 5) / 10 = 6553, accepted. "65536" has 6 as its last
        // digit: (65535 - 6) / 10 = 6552, below 6553, refused.
        if (value > (limit - digit) / 10) return std::nullopt;
        value = static_cast<Magnitude>(value * 10 + digit);
    }
    // Negated while still unsigned, since the smallest value of a signed type has no positive
    // counterpart in that type.
    return negative ? static_cast<T>(Magnitude{0} - value) : static_cast<T>(value);
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// A byte a plain run inside a string goes on through: printable ASCII other than a quote or a backslash.
bool is_plain(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x20 && b < 0x80 && b != '"' && b != '\\';
}

// The first byte from `p` that ends a plain run, or `end`.
[[gnu::always_inline]] inline const char* plain_run_end(const char* p, const char* end) {
    // Sixteen bytes are looked at only while that many remain; the tail is walked byte by byte so
    // that nothing past `end` is read.
    for (; end - p >= 16; p += 16)
        if (const int at = platform::string_run_end_in_16(p); at < 16) return p + at;
    while (p < end && is_plain(*p))
        ++p;
    return p;
}

constexpr std::string_view k_expected = "invalid value, expected struct Listing";

}  // namespace

bool ListingReader::listing(Listing& l) {
    // Only the reader's own state is reset. `l` is left alone, so a key that is absent keeps
    // whatever the caller's listing already held.
    bad_ = false;
    failure_.clear();
    track_ = Texts::k_empty;
    car_ids_.clear();
    country_ids_.clear();
    session_types_.clear();
    space();
    if (at_ == end_) return false;
    if (*at_ == '{') {
        // One bit for each field already met, and `index` carries the field from the key's
        // callback to the value's.
        std::uint32_t seen = 0;
        int index = -1;
        if (!object([&] { return member_field(index); },
                    [&] {
                        // Unknown keys, repeated or not, are not ours to judge.
                        if (index < 0) return skip();
                        // The first value stands and the repeated one is only stepped over:
                        // {"name":"a","name":"b"} leaves "a" in `l` and fails as a duplicate. The
                        // first such message is kept.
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
        // In the array form the position is the field, so the first element is `ip`. A sixteenth
        // element makes the listing wrong, and a shorter array leaves the later fields as they
        // were.
        if (!array([&] { return i < k_field_count ? field(l, static_cast<int>(i++)) : wrong(); }))
            return false;
    } else if (!wrong()) {
        return false;
    }
    // The general message is used only when no duplicate has already given a more exact one.
    if (bad_ && failure_.empty()) failure_ = std::string(k_expected);
    return true;
}

void ListingReader::complete(Listing& l) {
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
        // A copy is handed over, so `session_types_` itself stays with the reader and its room
        // serves the next listing.
        return SharedList<std::uint32_t>(std::vector<std::uint32_t>(session_types_));
    });
    // `track_` is the id left by the last `listing`, or the empty text's id when that listing had
    // no track.
    l.track_lower = texts_.lower(track_);
    l.name_lower = name_lower_case_.of(l.name);
}

bool ListingReader::begin_outer() {
    space();
    // `open` comes last because it moves the cursor and counts a level, so the outer array takes
    // one of the levels `k_lobby_max_depth` allows.
    return at_ < end_ && *at_ == '[' && open();
}

bool ListingReader::next_outer(bool& more) {
    space();
    if (at_ == end_) return false;
    if (*at_ == ']') {
        close();
        more = false;
        return true;
    }
    // No comma is due before the first element. After a comma `more` is true even if "]" follows;
    // `listing` then finds no value there, so "[{},]" fails.
    if (!outer_first_) {
        if (*at_ != ',') return false;
        ++at_;
    }
    outer_first_ = false;
    more = true;
    return true;
}

bool ListingReader::at_end() {
    space();
    return at_ == end_;
}

[[gnu::always_inline]] inline void ListingReader::space() {
    // Most calls stand on a byte above the space character, which cannot be white space, and leave
    // after this one test.
    if (at_<end_&& static_cast<unsigned char>(*at_)> ' ') return;
    while (at_ < end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t'))
        ++at_;
}

inline bool ListingReader::open() {
    // This bound also limits recursion: `skip` calls itself through `array` and `object`, and each
    // level has to pass here first.
    if (depth_ >= k_lobby_max_depth) return false;
    ++depth_;
    ++at_;
    return true;
}

inline void ListingReader::close() {
    --depth_;
    ++at_;
}

template <class Each>
inline bool ListingReader::array(Each each) {
    if (!open()) return false;
    space();
    if (at_ < end_ && *at_ == ']') {
        close();
        return true;
    }
    for (;;) {
        // `each` must consume exactly one value and skip the white space before it. It is also
        // called after a comma, where a closing bracket is no value, so "[1,]" fails.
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

template <class Key, class Each>
inline bool ListingReader::object(Key key, Each each) {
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

inline bool ListingReader::member_field(int& index) {
    if (at_ == end_ || *at_ != '"') return false;
    // Every field's name is plain and short: such a key is matched where it stands.
    const char* const start = at_ + 1;
    // Both the scan and `short_key_field` read sixteen bytes from `start`, so nearer the end of
    // the text the slower way below is taken.
    if (end_ - start >= 16) {
        const int n = platform::string_run_end_in_16(start);
        // `n` is where the plain run stops. If that is the closing quote, the key has no escapes
        // and can be matched undecoded; the empty key names no field.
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

inline bool ListingReader::member_key() {
    if (at_ == end_ || *at_ != '"') return false;
    std::string_view ignored;
    return string(ignored);
}

[[gnu::always_inline]] inline bool ListingReader::string(std::string_view& out) {
    // Keys and ids, most strings here, are plain and short: their closing quote is found in one or two
    // looks, and a longer string goes on from where they stopped.
    const char* const start = at_ + 1;
    const char* p = start;
    // Two looks of sixteen bytes need 32 readable ones. Strings of up to 31 plain bytes end here;
    // anything else goes on from `p` without scanning the same bytes twice.
    if (end_ - start >= 32) {
        p += platform::string_run_end_in_16(p);
        if (p == start + 16) p += platform::string_run_end_in_16(p);
        if (p < start + 32 && *p == '"') {
            out = std::string_view(start, static_cast<std::size_t>(p - start));
            at_ = p + 1;
            return true;
        }
    }
    return any_string(start, p, out);
}

[[gnu::noinline]] bool ListingReader::any_string(const char* start, const char* p, std::string_view& out) {
    for (;;) {
        p = plain_run_end(p, end_);
        // The text ended before a closing quote.
        if (p == end_) return false;
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"') {
            out = std::string_view(start, static_cast<std::size_t>(p - start));
            at_ = p + 1;
            return true;
        }
        if (c == '\\') {
            // `escaped` copies everything from `start` up to `at_`, so the cursor has to stand on
            // the backslash.
            at_ = p;
            return escaped(start, out);
        }
        if (c < 0x20) return false;
        // Characters above ASCII, as many as follow one another.
        do {
            // A length of 0 fails the whole text rather than just this listing.
            const std::size_t n = utf8_sequence_length(text_, static_cast<std::size_t>(p - text_.data()));
            if (n == 0) return false;
            p += n;
        } while (p < end_ && static_cast<unsigned char>(*p) >= 0x80);
    }
}

inline bool ListingReader::character() {
    if (static_cast<unsigned char>(*at_) < 0x80) {
        ++at_;
        return true;
    }
    const std::size_t n = utf8_sequence_length(text_, static_cast<std::size_t>(at_ - text_.data()));
    at_ += n;
    return n != 0;
}

inline bool ListingReader::escaped(const char* start, std::string_view& out) {
    // Text with escapes cannot be viewed where it lies, so it is rebuilt in `scratch_`. `out` then
    // points into that buffer, and callers copy it or pool it before reading another string.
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
        // `cp` starts at zero because `hex4` adds its digits to what is there. A low surrogate
        // with no high one before it is refused.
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

inline bool ListingReader::hex4(std::uint32_t& out) {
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

inline bool ListingReader::number(std::string_view& out) {
    const char* const start = at_;
    const char* p = at_;
    auto digits = [&] {
        if (p == end_ || !is_digit(*p)) return false;
        while (p < end_ && is_digit(*p))
            ++p;
        return true;
    };
    if (p < end_ && *p == '-') ++p;
    // A leading zero stands alone. In "01" only the "0" is taken, and the enclosing array or
    // object then fails on the "1", finding neither a comma nor its closing bracket.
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
    // The cursor moves only once the whole number has been accepted.
    at_ = p;
    out = std::string_view(start, static_cast<std::size_t>(p - start));
    return true;
}

inline bool ListingReader::word(std::string_view w) {
    if (static_cast<std::size_t>(end_ - at_) < w.size() || !same_bytes(at_, w.data(), w.size())) return false;
    at_ += w.size();
    return true;
}

inline bool ListingReader::skip() {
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
            // Any other byte is tried as a number, which fails unless it is a digit or a minus
            // sign.
            return number(ignored);
    }
}

inline bool ListingReader::wrong() {
    // The wrong value is still walked, so the cursor ends just behind it and the next listing can
    // be read. The result is false only when the value is not JSON at all.
    bad_ = true;
    return skip();
}

inline bool ListingReader::text(std::string& out) {
    space();
    if (at_ == end_ || *at_ != '"') return wrong();
    std::string_view s;
    if (!string(s)) return false;
    out.assign(s);
    return true;
}

inline bool ListingReader::shared(Texts& pool, Texts::Id& out) {
    space();
    if (at_ == end_ || *at_ != '"') return wrong();
    std::string_view s;
    if (!string(s)) return false;
    // `s` may point into the scratch buffer, so it goes to the pool at once. After a value of the
    // wrong type `out` keeps the id it came with.
    out = pool.find_or_add(s);
    return true;
}

inline bool ListingReader::shared(Texts& pool, SharedText& out, Texts::Id& id) {
    if (!shared(pool, id)) return false;
    out = pool.text(id);
    return true;
}

template <class T>
[[gnu::always_inline]] inline bool ListingReader::plain_digits(T& out) {
    constexpr std::ptrdiff_t k_max_digits = 19;  // below 2^64 whatever they are
    const char* p = at_;
    std::uint64_t value = 0;
    while (p < end_ && p - at_ < k_max_digits && is_digit(*p)) {
        value = value * 10 + static_cast<std::uint64_t>(*p - '0');
        ++p;
    }
    // Returning false here leaves the cursor where it was, and `integer` starts over with the
    // stricter number reader. That covers quotes, minus signs, leading zeros, fractions, exponents
    // and a twentieth digit.
    if (p == at_ || (*at_ == '0' && p - at_ > 1)) return false;
    if (p < end_ && (is_digit(*p) || *p == '.' || *p == 'e' || *p == 'E')) return false;
    at_ = p;
    if (value <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
        out = static_cast<T>(value);
    } else {
        // Out of range is a fault of the listing, not of the JSON: 70000 for a 16-bit port is
        // consumed, the field stays as it was, and reading goes on.
        bad_ = true;
    }
    return true;
}

template <class T>
inline bool ListingReader::integer(T& out) {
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
    // A number such as 1.5 or 1e3 is valid JSON but no exact integer, and so is -5 for an unsigned
    // field; each makes only the listing wrong. The string "9600" gives 9600.
    if (auto v = exact_integer<T>(digits)) {
        out = *v;
    } else {
        bad_ = true;
    }
    return true;
}

inline bool ListingReader::boolean(bool& out) {
    space();
    if (at_ < end_ && *at_ == 't') {
        // Set before the word is checked, which does no harm: if the rest is not "true", the whole
        // read fails.
        out = true;
        return word("true");
    }
    if (at_ < end_ && *at_ == 'f') {
        out = false;
        return word("false");
    }
    return wrong();
}

template <class T, class ReadOne>
inline bool ListingReader::list(std::vector<T>& out, ReadOne read_one) {
    space();
    if (at_ == end_ || *at_ != '[') return wrong();
    out.clear();
    return array([&] {
        // Items past the 4096th are walked but not stored, so memory stays bounded while the
        // cursor still reaches the end of the list.
        if (out.size() == k_lobby_max_list) return wrong();
        T item{};
        if (!read_one(item)) return false;
        // An item of the wrong type is pushed with its default value; `bad_` is already set by
        // then, so the listing counts as failed anyway.
        out.push_back(item);
        return true;
    });
}

inline bool ListingReader::field(Listing& l, int index) {
    Texts::Id ip = Texts::k_empty;
    // The cases follow the order of `k_field_names`. A field added or moved there has to be added
    // or moved here too, or keys would fill the wrong members.
    switch (index) {
        case 0:
            // The address's id is dropped, as only its text is needed; the track's id below is
            // kept for `complete` to find the lower-cased copy.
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
            // Cars and countries are gathered as ids, not texts, so `complete` can look a whole
            // list up by comparing numbers.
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
}  // namespace vd::ac::lobby_detail
