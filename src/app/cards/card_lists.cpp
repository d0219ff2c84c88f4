/*
 * Works out what the car and circuit pickers show: which entries, in what grid, and with what text
 * on each card. picked_cars and picked_tracks run the content filter, narrow its result, and keep
 * it in the caller's PickerList together with the question that led to it. The same question in
 * the next frame is then answered from that list without filtering again. The layout functions are
 * plain arithmetic on sizes, and the card models only gather values for the painter.
 */
#include "app/cards/card_lists.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/cards/content_marks.h"
#include "art/art_paths.h"
#include "base/text.h"
#include "games/assetto_corsa/content/content_files.h"
#include "kit/text.h"

namespace vd::app {

namespace {

// True when the kept answer still holds. The catalogue is compared by its generation, not its
// contents, so a changed catalogue must carry a new number. The recent list counts only while the
// recent filter is on; otherwise a new drive would force a needless pass.
template <class Sort>
bool same_question(const PickerList& list, const ac::Catalogue& catalogue, std::string_view search, Sort sort,
                   std::span<const std::string> starred, const std::optional<std::string>& class_filter,
                   bool recent_only, std::span<const std::string> recent) {
    return list.filled && list.generation == catalogue.generation && list.search == search &&
           list.sort == static_cast<std::uint8_t>(sort) && std::ranges::equal(list.starred, starred) &&
           list.class_filter == class_filter && list.recent_only == recent_only &&
           (!recent_only || std::ranges::equal(list.recent, recent));
}

// Call this after list.shown is complete, since from here on the same question returns that list
// as it is. Every input the answer depends on has to be stored here and compared in same_question,
// or a stale list would be shown.
template <class Sort>
void remember_question(PickerList& list, const ac::Catalogue& catalogue, std::string_view search, Sort sort,
                       std::span<const std::string> starred, const std::optional<std::string>& class_filter,
                       bool recent_only, std::span<const std::string> recent) {
    list.filled = true;
    list.generation = catalogue.generation;
    list.search = search;
    list.sort = static_cast<std::uint8_t>(sort);
    list.starred.assign(starred.begin(), starred.end());
    list.class_filter = class_filter;
    list.recent_only = recent_only;
    list.recent.assign(recent.begin(), recent.end());
    ++list.passes;
}

// Keeps the entries whose key is in `recent`, ordered by where it stands there.
template <class KeyOf>
void keep_recent(std::vector<std::uint32_t>& shown, std::span<const std::string> recent, KeyOf key_of) {
    // With recent = {b, a} and shown holding a at 4, b at 7 and c at 9, the pairs are (1, 4) and
    // (0, 7), and the result is 7, 4. A key listed twice in recent takes its first place.
    std::vector<std::pair<std::size_t, std::uint32_t>> ranked;
    for (const std::uint32_t index : shown) {
        const std::string key = key_of(index);
        const auto at = std::ranges::find(recent, key);
        if (at != recent.end()) ranked.emplace_back(static_cast<std::size_t>(at - recent.begin()), index);
    }
    // Stable, so entries with the same key keep the order the filter gave them.
    std::ranges::stable_sort(ranked, {}, &std::pair<std::size_t, std::uint32_t>::first);
    shown.clear();
    for (const auto& [rank, index] : ranked)
        shown.push_back(index);
}

}  // namespace

// The returned span looks into list.shown and holds until the next call that refills the list. The
// kept question does not say whether it was about cars or circuits, so each picker needs a
// PickerList of its own.
std::span<const std::uint32_t> picked_cars(PickerList& list, const ac::Catalogue& catalogue,
                                           std::string_view search, ac::CarSort sort,
                                           std::span<const std::string> starred,
                                           const std::optional<std::string>& class_filter, bool recent_only,
                                           std::span<const std::string> recent) {
    if (same_question(list, catalogue, search, sort, starred, class_filter, recent_only, recent))
        return list.shown;
    const auto filtered = ac::filter_cars(list.filtered, catalogue, search, sort, starred);
    // Copied, so that the steps below cut down shown and leave the filter's own result alone.
    list.shown.assign(filtered.begin(), filtered.end());
    // No class means every class. An empty string is a real filter and matches only cars whose
    // class is empty.
    if (class_filter) {
        std::erase_if(list.shown, [&](std::uint32_t i) {
            return !equal_ignoring_ascii_case(catalogue.cars[i].car_class, *class_filter);
        });
    }
    // Comes last and replaces the chosen sort: recent entries stand in the order of the recent
    // list.
    if (recent_only) keep_recent(list.shown, recent, [&](std::uint32_t i) { return catalogue.cars[i].id; });
    remember_question(list, catalogue, search, sort, starred, class_filter, recent_only, recent);
    return list.shown;
}

std::span<const std::uint32_t> picked_tracks(PickerList& list, const ac::Catalogue& catalogue,
                                             std::string_view search, ac::TrackSort sort,
                                             std::span<const std::string> starred, bool recent_only,
                                             std::span<const std::string> recent) {
    // Circuits have no class, so nullopt is passed both here and to remember_question. The two
    // must agree, or the question would never match and each frame would filter again.
    if (same_question(list, catalogue, search, sort, starred, std::nullopt, recent_only, recent))
        return list.shown;
    const auto filtered = ac::filter_tracks(list.filtered, catalogue, search, sort, starred);
    list.shown.assign(filtered.begin(), filtered.end());
    if (recent_only) {
        keep_recent(list.shown, recent,
                    [&](std::uint32_t i) { return ac::track_star_key(catalogue.tracks[i]); });
    }
    remember_question(list, catalogue, search, sort, starred, std::nullopt, recent_only, recent);
    return list.shown;
}

bool list_holds_track(std::span<const std::string> keys, std::span<const ac::TrackEntry> layouts,
                      std::size_t index) {
    // An index past the end gives an empty key, which is found only if the keys themselves hold an
    // empty one.
    const std::string key = index < layouts.size() ? ac::track_star_key(layouts[index]) : std::string();
    return std::ranges::find(keys, key) != keys.end();
}

GridGeometry grid_geometry(float width, std::size_t items, float pitch, float picture_aspect) {
    GridGeometry grid;
    // The last card in a row has no gap after it, so one gap is added to the width before dividing
    // by the pitch.
    const float columns = std::floor((width + k_card_gap) / pitch);
    // Never fewer than two columns, however narrow the region is. The comparison comes before the
    // cast, so a negative count is never turned into an unsigned one.
    grid.columns = columns > 2 ? static_cast<std::size_t>(columns) : 2;
    const auto n = static_cast<float>(grid.columns);
    // The cards stretch to share the whole width once the gaps are taken off. The floor of 1 keeps
    // the size positive in a very narrow region.
    grid.card_width = std::max((width - (n - 1) * k_card_gap) / n, 1.0f);
    grid.card_height = grid.card_width * picture_aspect + k_card_text_height;
    // Rounds up: 7 items in 3 columns give (7 + 2) / 3 = 3 rows, and no items give none.
    grid.rows = (items + grid.columns - 1) / grid.columns;
    return grid;
}

DriveLayout drive_layout(float height) {
    DriveLayout layout;
    // A height of 1000 gives a hero of 280, the strip at 294 and the lower part at 344. Below
    // about 643 the hero stays at 180, and above about 1071 at 300.
    layout.hero_height = std::clamp(height * 0.28f, 180.0f, 300.0f);
    layout.strip_top = layout.hero_height + 14;
    layout.lower_top = layout.hero_height + 64;
    // In a short window the bar stops at the top of the lower part instead of climbing over it.
    // The lower part then has no height, but never a negative one.
    layout.bar_top = std::max(height - k_drive_bar_height, layout.lower_top);
    layout.lower_bottom = std::max(layout.bar_top - 14, layout.lower_top);
    return layout;
}

std::size_t chips_fitting(std::span<const float> widths, float room, float gap) {
    std::size_t fit = 0;
    float used = 0;
    for (const float width : widths) {
        // The gap is counted before each chip but the first. Widths 40, 50 and 60 in a room of 110
        // with gaps of 10 use 40, then 100, then 170, so two fit. Counting stops at the first chip
        // that is too wide, even if a later one would fit.
        used += (fit == 0 ? 0 : gap) + width;
        if (used > room) break;
        ++fit;
    }
    return fit;
}

std::size_t chips_beside_more(std::span<const float> widths, float room, float gap, float more_width,
                              std::size_t most) {
    const std::span<const float> first = widths.first(std::min(most, widths.size()));
    const std::size_t fit = chips_fitting(first, room, gap);
    // Compared with the full number of chips, not the capped one: when `most` cuts some off, the
    // "more" chip is needed even if the rest fit.
    if (fit == widths.size()) return fit;
    // Counted again with less room. In the example above, a "more" chip of 30 leaves 110 - 10 - 30
    // = 70, so only the first chip stays beside it.
    return chips_fitting(first, room - gap - more_width, gap);
}

std::string car_subtitle(const ac::CarEntry& car) {
    return fmt::format("{}  \u00b7  {:.0f} hp", trim(car.car_class), car.power);
}

std::string track_subtitle(const ac::TrackEntry& track) {
    // A length of 0 stands for not known, so the country is shown alone. Otherwise 5793 m reads as
    // 5.79 km.
    if (track.length_m == 0) return track.country;
    return fmt::format("{}  \u00b7  {:.2f} km", track.country, track.length_m / 1000.0);
}

ContentCard car_card_model(const std::string& game_folder, const ac::CarEntry& car,
                           const std::optional<std::string>& preview, bool selected, bool starred,
                           std::size_t position) {
    ContentCard card;
    card.picture = preview;
    card.badge = art::car_badge_path(game_folder, car.id);
    card.placeholder = car_placeholder(car);
    card.title = car.name;
    card.subtitle = car_subtitle(car);
    card.selected = selected;
    card.starred = starred;
    // Grows with the card's place in the list, so the tenth card after the first waits 0.15 longer
    // than it.
    card.delay = static_cast<float>(position) * 0.015f;
    return card;
}

ContentCard track_card_model(const std::string& game_folder, const ac::Catalogue& catalogue,
                             std::size_t index, bool selected, bool starred, std::size_t position) {
    // `index` is the place in the catalogue and must be in range; `position` is the place among
    // the shown cards and sets only the delay.
    const ac::TrackEntry& track = catalogue.tracks[index];
    const art::TrackArt paths = art::track_art_paths(game_folder, track.id, track.layout);
    ContentCard card;
    card.picture = paths.preview;
    card.art = paths.outline;
    card.title = track.name;
    card.subtitle = track_subtitle(track);
    // Outlines are matched to circuits by index, but the list may be shorter, and then the card
    // keeps its default outline.
    if (index < catalogue.outlines.size()) card.outline = catalogue.outlines[index];
    card.placeholder = track_placeholder(track);
    card.selected = selected;
    card.starred = starred;
    card.delay = static_cast<float>(position) * 0.015f;
    return card;
}

}  // namespace vd::app
