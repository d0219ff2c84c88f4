#pragma once

// The game's own INI files edited through fixed tables: a card per key with its choices or an on/off
// switch, and a row of one-press presets that set several keys at once. The driving aids (assists.ini)
// are edited on the DRIVE page, the picture settings (video.ini) on the SETTINGS page.
//
// Nothing here writes a file: the drawing routines show what the file's text holds and hand back what
// the driver chose; the caller writes it and reads the file again.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "games/assetto_corsa/formats/ini.h"

namespace vd::settings {

// One key of an option table. Without choices the key is an on/off switch whose values are "1" and "0".
struct IniRow {
    std::string section;
    std::string key;
    std::string label;
    std::string description;
    std::optional<std::vector<ac::IniChoice>> choices;
};

struct IniValue {
    std::string section;
    std::string key;
    std::string value;
    bool operator==(const IniValue&) const = default;
};

struct IniPreset {
    std::string name;
    std::string description;
    std::vector<IniValue> values;  // in writing order
};

// The four tables.
std::span<const IniRow> aids_rows();
std::span<const IniPreset> aids_presets();
std::span<const IniRow> video_rows();
std::span<const IniPreset> video_presets();

// ---- what a row shows ----

struct IniRowView {
    bool set = false;                       // the file holds the key
    std::optional<std::size_t> selected;    // the choice the file's value matches
    std::optional<std::string> extra_chip;  // the file's value when it matches no choice
    bool on = false;                        // on/off rows: the value is exactly "1"
    std::string value_line;                 // on/off rows: what the value reads as
};
inline constexpr std::string_view k_not_set_line = "NOT SET — THE GAME DECIDES";

IniRowView ini_row_view(const IniRow& row, std::string_view text);

// The value a press on the chip `index` writes: none for the chip already selected, or past the
// choices (the extra chip).
std::optional<std::string> ini_chip_press(const IniRow& row, const IniRowView& view, std::size_t index);
// The value a press on an on/off card writes: "0" when on, else "1" (an absent key counts as off).
std::string ini_switch_press(const IniRowView& view);

// Every value of the preset is in the file and matches (a preset without values is in use).
bool preset_in_use(const IniPreset& preset, std::string_view text);

// ---- where the cards go ----

struct IniGrid {
    int columns = 1;
    float column_width = 0.0f;
    int lines = 0;
    float height = 0.0f;  // reserved below the grid's top
};
inline constexpr float k_ini_card_height = 96.0f;
inline constexpr float k_ini_line_pitch = 110.0f;
inline constexpr float k_ini_gap = 14.0f;

// The grid for `rows` cards in `available_width` points.
IniGrid ini_grid(float available_width, std::size_t rows);
// The top-left corner of card `index`, from the grid's top-left.
std::pair<float, float> ini_grid_cell(const IniGrid& grid, std::size_t index);

// ---- drawing (GUI thread, inside a window) ----

// Draws the chip row of a row with choices at the layout's cursor; the value to write, if a chip was
// pressed.
std::optional<std::string> ini_choice_chips(const IniRow& row, const IniRowView& view);

// Draws every row as a card, reading values from `text` (empty when the file could not be read). The row
// and value the driver chose this frame (the later row when two were operated). `table_key` keeps the
// widgets of two tables apart.
std::optional<std::pair<IniRow, std::string>> draw_ini_option_rows(std::string_view table_key,
                                                                   std::span<const IniRow> rows,
                                                                   std::string_view text);

// Draws one card per preset across the available width; the preset pressed this frame unless it is the
// one in use.
std::optional<IniPreset> draw_ini_presets(std::string_view table_key, std::span<const IniPreset> presets,
                                          std::string_view text);

}  // namespace vd::settings
