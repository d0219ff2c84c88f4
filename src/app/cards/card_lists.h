#pragma once

// What the DRIVE pickers list and how their grids are laid out: plain functions over the catalogue.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/cards/content_card.h"
#include "app/cards/picker_list.h"
#include "games/assetto_corsa/content/catalogue.h"

namespace vd::app {

// The cars to show: searched, starred first and sorted; then only those of the class (ASCII case
// ignored); then, when asked, only the recent ones in the order they were last driven.
std::span<const std::uint32_t> picked_cars(PickerList& list, const ac::Catalogue& catalogue,
                                           std::string_view search, ac::CarSort sort,
                                           std::span<const std::string> starred,
                                           const std::optional<std::string>& class_filter, bool recent_only,
                                           std::span<const std::string> recent);

// The layouts to show: searched, starred first and sorted; then, when asked, only the recent ones in the
// order they were last driven.
std::span<const std::uint32_t> picked_tracks(PickerList& list, const ac::Catalogue& catalogue,
                                             std::string_view search, ac::TrackSort sort,
                                             std::span<const std::string> starred, bool recent_only,
                                             std::span<const std::string> recent);

// Whether `keys` holds the star key of the layout at `index` (an index past the list: the empty key).
bool list_holds_track(std::span<const std::string> keys, std::span<const ac::TrackEntry> layouts,
                      std::size_t index);

struct GridGeometry {
    std::size_t columns = 2;
    float card_width = 0;
    float card_height = 0;
    std::size_t rows = 0;
};

inline constexpr float k_card_gap = 14.0f;
inline constexpr float k_track_card_pitch = 244.0f;
inline constexpr float k_car_card_pitch = 224.0f;

// At least two columns however narrow; `width` is the area's width less the scroll bar's room. A card's
// picture band is `picture_aspect` of its width tall.
GridGeometry grid_geometry(float width, std::size_t items, float pitch, float picture_aspect = 0.56f);

// DRIVE's grids have flatter pictures, so more than one row shows under the hero.
inline constexpr float k_drive_picture_aspect = 0.4f;

// DRIVE's bands, top to bottom, in a page `height` tall: the hero and circuit card, the pickers'
// strip, the lower area (grid or session panel) and the Drive bar. The hero gives way first as the page
// gets shorter, so the lower area keeps a full row of cards at the smallest window and two at 800 high.
struct DriveLayout {
    float hero_height = 0;
    float strip_top = 0;
    float lower_top = 0;
    float lower_bottom = 0;
    float bar_top = 0;
    bool operator==(const DriveLayout&) const = default;
};
inline constexpr float k_drive_bar_height = 104.0f;
DriveLayout drive_layout(float height);

// How many of the chips `widths` (in order, `gap` apart) fit in `room` points.
std::size_t chips_fitting(std::span<const float> widths, float room, float gap);
// How many of the chips `widths` stand on a strip with `room` points for them: at most `most`, all of
// them when they fit, else as many as fit beside a "+N" chip `more_width` wide that holds the rest.
std::size_t chips_beside_more(std::span<const float> widths, float room, float gap, float more_width,
                              std::size_t most);

std::string car_subtitle(const ac::CarEntry& car);
std::string track_subtitle(const ac::TrackEntry& track);

ContentCard car_card_model(const std::string& game_folder, const ac::CarEntry& car,
                           const std::optional<std::string>& preview, bool selected, bool starred,
                           std::size_t position);
ContentCard track_card_model(const std::string& game_folder, const ac::Catalogue& catalogue,
                             std::size_t index, bool selected, bool starred, std::size_t position);

}  // namespace vd::app
