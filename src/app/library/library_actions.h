#pragma once

// What the LIBRARY page decides without drawing: the grid's arithmetic, the detail choice kept inside
// the lists, and what a detail column's request does to the App.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/cards/card_lists.h"

namespace vd::app {

struct App;

// The pitch the cards of the LIBRARY grids are fitted to.
inline constexpr float k_library_card_pitch = 214.0f;
// The detail column's width, and the gap between the grid and the column.
inline constexpr float k_detail_width = 360.0f;
inline constexpr float k_detail_gap = 18.0f;

// LIBRARY's columns in a page `width` wide: the grid and the detail column side by side while the grid
// keeps two cards of a useful size; narrower, the grid alone, and the detail in its place once a card is
// opened.
struct LibraryColumns {
    bool side_by_side = true;
    float list_width = 0;
    bool operator==(const LibraryColumns&) const = default;
};
inline constexpr float k_library_list_min_width = 440.0f;
LibraryColumns library_columns(float width);

// Where the search field goes beside view choices `segments_width` wide in a row `row_width` wide: on the
// same row, at most 270 wide, while at least 200 of it fits there; else on a row of its own.
struct SearchPlace {
    bool own_row = false;
    float width = 270;
    bool operator==(const SearchPlace&) const = default;
};
SearchPlace library_search_place(float row_width, float segments_width);

// The car and circuit grid in a list column `column_width` wide (10 of it left to the scroll bar):
// at least two columns however narrow.
GridGeometry library_grid(float column_width, std::size_t count);

// The detail choice kept inside a list of `count`: kept when inside, else the DRIVE page's choice,
// else the first entry, else none.
std::optional<std::size_t> repaired_choice(std::optional<std::size_t> selected,
                                           std::optional<std::size_t> chosen, std::size_t count);

// What a detail column asks for in a frame; at most one.
struct LibraryAction {
    enum class Kind : std::uint8_t { None, DriveCar, OpenGarage, DriveLayout, StarLayout, OpenFolder };
    Kind kind = Kind::None;
    std::size_t index = 0;  // the car or the layout
    std::string text;       // the star key or the folder
    bool operator==(const LibraryAction&) const = default;
};

// The folder of a car or circuit: <game>/content/<kind>/<id>.
std::string content_folder(std::string_view game_folder, std::string_view kind, std::string_view id);

// The folder a livery preview sits in ("…/skins/red_01/preview.jpg" → "red_01"); either slash.
std::string preview_livery(std::string_view preview_path);

void apply_library_action(App& app, const LibraryAction& action);

}  // namespace vd::app
