#include "peers/lobby_order.h"

#include <algorithm>
#include <array>
#include <bit>
#include <span>
#include <string>
#include <string_view>

#include "peers/lobby_shared.h"

namespace vd::ac::lobby_detail {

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

}  // namespace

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

}  // namespace vd::ac::lobby_detail
