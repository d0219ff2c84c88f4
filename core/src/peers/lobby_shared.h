#pragma once

// What the lobby's reader keeps one copy of: each distinct text (addresses, circuit and car ids,
// countries) with its lower-cased copy, each distinct list (cars, countries, session types), and the
// lower case of each character above ASCII in the servers' names. Thousands of servers repeat a few
// hundred of each; every one is found again by one hash of the bytes read for it. None of these is shared
// between threads: a reader has its own.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/shared_text.h"
#include "peers/lobby.h"

namespace vd::ac::lobby_detail {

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

// A hash of the bytes, eight at a time; the last eight (or fewer) read in fixed-size loads that may
// overlap, so no byte is copied one by one.
inline std::uint64_t hash_bytes(std::string_view text) {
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
// copied and lower-cased once, and found again by one hash.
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
    [[gnu::noinline]] void lower_first_time(Id id);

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

    void rehash(std::size_t size);

    std::vector<Entry> entries_;
    std::vector<Slot> slots_;  // a power of two, at most half full
    std::size_t bytes_ = 0;
};

// The bytes of a shared list's items.
template <class T>
std::size_t item_bytes(const SharedList<T>& list) {
    return list.size() * sizeof(T);
}
inline std::size_t item_bytes(const CarList& list) {
    return 2 * list.size() * sizeof(SharedText);
}

// One shared copy of each distinct list (cars and countries by their texts' ids, session types by their
// values), found again by one hash of what was read for it.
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

// What `to_lower` gives for names this reader has checked are UTF-8, with each character above ASCII
// lower-cased by the platform once and kept for the rest of the read: in the root locale every character
// lower-cases alone as it does among others, but for the capital sigma, whose form depends on the letters
// around it, so a name that holds one goes to the platform whole.
class NameLowerCase {
  public:
    NameLowerCase() : slots_(256) {}

    std::string of(std::string_view text);

  private:
    static constexpr std::string_view k_capital_sigma = "\xCE\xA3";
    // At most this many characters are kept; past them, names go to the platform whole.
    static constexpr std::size_t k_max_kept = 4096;

    struct Slot {
        std::uint32_t key = 0;  // the character's bytes, the first lowest; 0 where free
        std::uint8_t size = 0;
        char lower[7] = {};
    };

    static std::uint32_t key_of(std::string_view character);
    std::size_t slot_of(std::uint32_t key) const;
    // The character's lower-cased bytes, or null when no more are kept or they would not fit a slot.
    const Slot* find_or_add(std::string_view character);
    void grow();

    std::vector<Slot> slots_;  // a power of two, at most half full
    std::size_t kept_ = 0;
};

}  // namespace vd::ac::lobby_detail
