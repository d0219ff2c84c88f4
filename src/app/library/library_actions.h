#pragma once

// What the LIBRARY page decides without drawing: the grid's arithmetic, the detail choice kept inside
// the lists, and what a detail column's request does to the App.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/drive/drive_lists.h"

namespace vd::app {

struct App;

// The pitch the cards of the LIBRARY grids are fitted to.
inline constexpr float k_library_card_pitch = 214.0f;
// The detail column's width, and the gap between the grid and the column.
inline constexpr float k_detail_width = 360.0f;
inline constexpr float k_detail_gap = 18.0f;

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
