#pragma once

// Small pure functions that turn data into the texts and sort keys the pages show.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vd::kit {

// "{class}  ·  {power} hp", the power printed without decimals, halves going to the even neighbour.
// A count with its noun in agreement: "1 server", "2 servers", "0 servers".
std::string counted(std::size_t n, std::string_view one, std::string_view many);

std::string car_caption(std::string_view car_class, float power);

// How the stored circuit lists name a layout: the circuit id alone, or "id/layout".
std::string layout_key(std::string_view circuit_id, std::string_view layout);

inline constexpr std::size_t k_not_listed = std::numeric_limits<std::size_t>::max();

// Where the layout at `index` of `layouts` (entries with `id` and `layout`) stands in `keys`, for sorting
// the listed ones first in the list's order; `k_not_listed` for the rest. An index outside `layouts`
// looks for the empty key.
template <class Layouts>
std::size_t position_of_pair(std::span<const std::string> keys, const Layouts& layouts, std::size_t index) {
    if (keys.empty()) return k_not_listed;
    const std::string key =
        index < std::size(layouts) ? layout_key(layouts[index].id, layouts[index].layout) : "";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == key) return i;
    }
    return k_not_listed;
}

// A circuit that is not installed, named from its folder and layout ids as a player reads them: the game's
// own "ks_" dropped, "_" read as a space, a capital first, and the layout after a " · " ("ks_highlands",
// "layout_long" give "Highlands · layout long").
std::string readable_circuit(std::string_view id, std::string_view layout);

// A path as text: bytes that are not valid UTF-8 become U+FFFD.
std::string path_text(std::string_view path);

// Text from content, a server or Steam as it is drawn: never a format, each control character a space.
std::string shown_text(std::string_view text);

// The player's clock: the local date and time now, and how far local time is from UTC.
struct LocalClock {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0;
    int utc_offset_minutes = 0;
};
// This machine's clock now.
LocalClock local_clock();

// A date as a file writes it ("2026-12-15T18:02:11", with or without seconds, their fractions and a
// zone, or "2026-12-15") as the player reads it on their clock: "today 18:02", "yesterday 18:02",
// "15 Dec 18:02" this year, "15 Dec 2025 18:02" before; the day alone when the text has no time. A time
// without a zone is taken as local. A text that is no such date is given back as written.
std::string readable_date(std::string_view date, const LocalClock& clock);

// "today", "yesterday", "{} days ago", "{} weeks ago", "{} months ago" or "{} years ago"; empty when
// there is no time. A time in the future counts as today.
std::string days_ago_text(std::optional<std::chrono::system_clock::time_point> then,
                          std::chrono::system_clock::time_point now);

// The first character in its Unicode upper case (which may be longer: ß becomes SS), the rest unchanged.
std::string capitalize_first(std::string_view text);
// Unicode lower case (Greek final sigma included), then capitalize_first.
std::string sentence_case(std::string_view text);

}  // namespace vd::kit
