/*
 * Answers two kinds of question about a catalogue: which cars or layouts a picker shows and in
 * what order, and which of a server's content is not installed. For the first, filter_cars and
 * filter_tracks hand refill a function that rejects an item or builds its SortKey; refill sorts
 * the keys and leaves the item positions in the caller's memo. The span returned points into that
 * memo, so the memo must outlive it. For the second, match_name checks ids ignoring ASCII case and
 * takes the name of a missing circuit from split_track_layout.
 */
#include "games/assetto_corsa/content/content_lists.h"

#include <algorithm>
#include <atomic>
#include <tuple>

#include "base/number.h"
#include "base/text.h"
#include "games/assetto_corsa/content/content_files.h"

namespace vd::ac {

namespace {

// Compared field by field in the order declared, smallest first. A sort fills only the fields it
// needs; the others keep equal defaults and so decide nothing.
struct SortKey {
    // Worded as a negative because false sorts before true, which puts starred items first.
    bool not_starred = true;
    // Holds a negated amount for the sorts that put the largest first, and stays 0 for the others.
    std::int64_t number = 0;
    std::string first;
    std::string second;
    // Set by refill, not by the functions that build the key.
    std::uint32_t position = 0;

    bool operator<(const SortKey& other) const {
        return std::tie(not_starred, number, first, second, position) <
               std::tie(other.not_starred, other.number, other.first, other.second, other.position);
    }
};

bool contains(std::string_view haystack_lower, std::string_view needle) {
    return haystack_lower.find(needle) != std::string_view::npos;
}

// Compares bytes, so unlike the search a star key must match in letter case too.
bool is_starred(std::string_view key, std::span<const std::string> starred) {
    return std::find(starred.begin(), starred.end(), key) != starred.end();
}

// The memo answers when every input is the one it was filled with; the list is known by its catalogue's
// generation, never by where its storage happens to be.
bool memo_holds(const FilteredList& memo, const Catalogue& catalogue, std::size_t count,
                std::string_view search, std::uint8_t sort, std::span<const std::string> starred) {
    // The search is compared as typed, before trimming and lower-casing, and the stars in their
    // given order, so a mere reordering of them refills the memo. Nothing here tells cars from
    // tracks, since the sort is kept as a bare number: a memo must serve only one of the two
    // lists.
    return memo.filled && memo.generation == catalogue.generation && memo.count == count &&
           memo.search == search && memo.sort == sort && std::ranges::equal(memo.starred, starred);
}

// `key_of(item, position)` gives the item's sort key, or none when it does not match the search.
template <class Item, class KeyOf>
std::span<const std::uint32_t> refill(FilteredList& memo, const Catalogue& catalogue,
                                      std::span<const Item> items, std::string_view search, std::uint8_t sort,
                                      std::span<const std::string> starred, KeyOf&& key_of) {
    if (memo_holds(memo, catalogue, items.size(), search, sort, starred)) return memo.indices;
    std::vector<SortKey> keys;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (auto key = key_of(items[i])) {
            key->position = static_cast<std::uint32_t>(i);
            keys.push_back(std::move(*key));
        }
    }
    // Moving position out of the comparison would lose that: std::sort alone may reorder equal
    // keys.
    std::sort(keys.begin(), keys.end());  // positions make every key distinct, so this order is stable
    memo.indices.clear();
    for (const SortKey& key : keys)
        memo.indices.push_back(key.position);
    // From here the whole question is stored beside its answer. An input added to refill must be
    // recorded here and compared in memo_holds, or a change in it would still get the old list.
    memo.filled = true;
    memo.generation = catalogue.generation;
    memo.count = items.size();
    memo.search = std::string(search);
    memo.sort = sort;
    memo.starred.assign(starred.begin(), starred.end());
    return memo.indices;
}

// The id of an installed circuit that `text` names: the id itself, or the id, "-" and a layout.
bool names_circuit(std::string_view text, std::string_view id) {
    // The length test comes first so that the prefix is whole and, for a longer text, the index
    // below is in range. "monza-junior" names "Monza", while "monzagp" does not, as "g" follows
    // the id.
    if (text.size() < id.size() || !equal_ignoring_ascii_case(text.substr(0, id.size()), id)) return false;
    return text.size() == id.size() || text[id.size()] == '-';
}

}  // namespace

// Counts from 1, so the 0 an unfilled memo starts with is never the first number given out. The
// counter is atomic, so calls from several threads at once still get different numbers.
std::uint64_t next_catalogue_generation() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

std::string_view sort_label(CarSort sort) {
    switch (sort) {
        case CarSort::Name:
            return "name";
        case CarSort::Brand:
            return "brand";
        case CarSort::Power:
            return "power";
        case CarSort::Class:
            return "class";
    }
    // Reached only by a value that is none of the enumerators.
    return "name";
}

std::string_view sort_label(TrackSort sort) {
    switch (sort) {
        case TrackSort::Name:
            return "name";
        case TrackSort::Length:
            return "length";
        case TrackSort::Country:
            return "country";
    }
    return "name";
}

std::span<const std::uint32_t> filter_cars(FilteredList& memo, const Catalogue& catalogue,
                                           std::string_view search, CarSort sort,
                                           std::span<const std::string> starred) {
    // Only blanks leave an empty needle, which matches every car. The untrimmed search still goes
    // to refill, as the memo's key.
    const std::string needle = to_lower(trim(search));
    return refill(
        memo, catalogue, std::span<const CarEntry>(catalogue.cars), search, static_cast<std::uint8_t>(sort),
        starred, [&](const CarEntry& car) -> std::optional<SortKey> {
            // Lower-cased once for both uses: the search reads these first, and only then does the
            // sort move them into the key.
            std::string name = to_lower(car.name);
            std::string brand = to_lower(car.brand);
            std::string car_class = to_lower(car.car_class);
            if (!needle.empty() && !contains(name, needle) && !contains(brand, needle) &&
                !contains(car_class, needle) && !contains(to_lower(car.id), needle)) {
                return std::nullopt;
            }
            SortKey key;
            key.not_starred = !is_starred(car.id, starred);
            switch (sort) {
                case CarSort::Name:
                    key.first = std::move(name);
                    break;
                case CarSort::Brand:
                    key.first = std::move(brand);
                    key.second = std::move(name);
                    break;
                // A power of 740 gives -74000 and so comes before 350 at -35000. The power can be
                // infinite, as parse_number_text allows, and a plain cast of that to an integer
                // would be undefined.
                case CarSort::Power:
                    // More power first, told apart to a hundredth.
                    key.number = saturating_cast<std::int64_t>(static_cast<double>(car.power) * -100.0);
                    key.first = std::move(name);
                    break;
                case CarSort::Class:
                    key.first = std::move(car_class);
                    key.second = std::move(name);
                    break;
            }
            return key;
        });
}

std::span<const std::uint32_t> filter_tracks(FilteredList& memo, const Catalogue& catalogue,
                                             std::string_view search, TrackSort sort,
                                             std::span<const std::string> starred) {
    const std::string needle = to_lower(trim(search));
    return refill(memo, catalogue, std::span<const TrackEntry>(catalogue.tracks), search,
                  static_cast<std::uint8_t>(sort), starred,
                  [&](const TrackEntry& track) -> std::optional<SortKey> {
                      std::string name = to_lower(track.name);
                      std::string country = to_lower(track.country);
                      if (!needle.empty() && !contains(name, needle) && !contains(country, needle) &&
                          !contains(to_lower(track.id), needle)) {
                          return std::nullopt;
                      }
                      SortKey key;
                      // Made from id and layout together, so layouts of one circuit are starred
                      // separately.
                      key.not_starred = !is_starred(track_star_key(track), starred);
                      switch (sort) {
                          case TrackSort::Name:
                              key.first = std::move(name);
                              break;
                          case TrackSort::Length:
                              // Widened to a signed type before the minus, so the result cannot
                              // wrap: 7004 m becomes -7004 and precedes 5148 m at -5148.
                              key.number = -static_cast<std::int64_t>(track.length_m);
                              key.first = std::move(name);
                              break;
                          case TrackSort::Country:
                              key.first = std::move(country);
                              key.second = std::move(name);
                              break;
                      }
                      return key;
                  });
}

std::string track_star_key(const TrackEntry& track) {
    return track.layout.empty() ? track.id : track.id + "/" + track.layout;
}

std::pair<std::string, std::string> split_track_layout(std::string_view text,
                                                       std::span<const std::string> known_ids) {
    std::optional<std::size_t> best;
    for (const std::string& id : known_ids) {
        // The size test guards the index after it. Ids are compared by bytes here, unlike in
        // names_circuit, so "KS-NORD-club" does not fit "ks-nord".
        bool fits = text == id || (text.size() > id.size() && text.starts_with(id) && text[id.size()] == '-');
        // Keeps the longest length only: two fitting ids of equal length are the same start of the
        // text, so repeated ids change nothing.
        if (fits && (!best || id.size() > *best)) best = id.size();
    }
    if (best) {
        // Skips the "-" after the id; a text that is just the id has no layout.
        std::string_view layout = *best < text.size() ? text.substr(*best + 1) : std::string_view{};
        return {std::string(text.substr(0, *best)), std::string(layout)};
    }
    std::size_t dash = text.find('-');
    if (dash == std::string_view::npos) return {std::string(text), {}};
    return {std::string(text.substr(0, dash)), std::string(text.substr(dash + 1))};
}

std::vector<std::string> match_name(std::string_view server_track, std::span<const SharedText> server_cars,
                                    std::span<const TrackEntry> tracks, std::span<const CarEntry> cars) {
    std::vector<std::string> missing;
    // Only the circuit is checked, so a layout this machine lacks is not reported when its circuit
    // is there.
    bool circuit_installed = std::any_of(
        tracks.begin(), tracks.end(), [&](const TrackEntry& t) { return names_circuit(server_track, t.id); });
    if (!circuit_installed) {
        std::vector<std::string> ids;
        for (const TrackEntry& t : tracks)
            ids.push_back(t.id);
        // No installed id fits the text at this point, so the split falls at the first "-":
        // "spa-gp" is reported as "spa" and "ks-nordschleif-gp" as "ks".
        missing.push_back(split_track_layout(server_track, ids).first);
    }
    for (const SharedText& wanted : server_cars) {
        bool installed = std::any_of(cars.begin(), cars.end(), [&](const CarEntry& c) {
            return equal_ignoring_ascii_case(c.id, wanted);
        });
        // Copies the text, so the result does not depend on the server's list staying alive.
        if (!installed) missing.emplace_back(wanted.view());
    }
    return missing;
}

}  // namespace vd::ac
