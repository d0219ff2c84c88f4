#pragma once

// The catalogue's cars and layouts as the pages show them: searched, sorted, starred first; and what of a
// server's content this machine lacks.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/shared_text.h"
#include "games/assetto_corsa/content/catalogue.h"

namespace vd::ac {

enum class CarSort : std::uint8_t { Name, Brand, Power, Class };
enum class TrackSort : std::uint8_t { Name, Length, Country };

// "name", "brand", "power", "class" (and "length", "country"): what the pickers show after "Sort: ".
std::string_view sort_label(CarSort sort);
std::string_view sort_label(TrackSort sort);

// One page's memo of a filtered list. The pickers ask every frame; an unchanged question is answered
// from here.
struct FilteredList {
    std::vector<std::uint32_t> indices;
    bool filled = false;
    std::uint64_t generation = 0;
    std::size_t count = 0;
    std::string search;
    std::uint8_t sort = 0;
    std::vector<std::string> starred;
};

// Indices into the catalogue's cars (and so into its per-car lists) of the cars whose lower-cased name,
// brand, class or id holds the trimmed, lower-cased search text; starred first, then by the sort. Valid
// until the memo next changes.
std::span<const std::uint32_t> filter_cars(FilteredList& memo, const Catalogue& catalogue,
                                           std::string_view search, CarSort sort,
                                           std::span<const std::string> starred);
// The same for layouts, searching name, country and id. A layout's star key is "<id>/<layout>", or the id
// for a circuit with one layout.
std::span<const std::uint32_t> filter_tracks(FilteredList& memo, const Catalogue& catalogue,
                                             std::string_view search, TrackSort sort,
                                             std::span<const std::string> starred);

std::string track_star_key(const TrackEntry& track);

// A server's track text split into circuit id and layout. The longest known id that is the whole text, or
// that the text continues with "-", wins; otherwise the text splits at its first "-".
std::pair<std::string, std::string> split_track_layout(std::string_view text,
                                                       std::span<const std::string> known_ids);

// What a server needs that is not installed: its circuit (when missing) first, then each missing car in
// the server's order, repeats kept. Names compare ignoring ASCII case. A circuit counts as installed when
// the server's text is an installed id or continues one with "-", so ids that hold "-" themselves are found.
std::vector<std::string> match_name(std::string_view server_track, std::span<const SharedText> server_cars,
                                    std::span<const TrackEntry> tracks, std::span<const CarEntry> cars);

}  // namespace vd::ac
