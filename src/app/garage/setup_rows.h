#pragma once

// What the GARAGE page's setup list and car card say, and which click a row reports: plain functions
// the drawing stays thin around.

#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "games/assetto_corsa/content/tracks.h"
#include "games/assetto_corsa/formats/setup_sheet.h"

namespace vd::app {

// The row's second line: where the setup is for.
std::string saved_setup_place(const ac::SavedSetup& setup, std::span<const ac::TrackEntry> layouts);

// "No setups saved yet", "1 setup", "{} setups".
std::string setup_count_text(std::size_t count);

// "Against {name}  ·  {n} difference(s)".
std::string differences_label(std::string_view name, std::size_t differences);

// The "VS" chip of row `row` (its whole rectangle), when the row can be compared: something is loaded and
// it is not this row.
std::optional<ImRect> vs_chip_rect(const ImRect& row, std::optional<std::size_t> loaded, std::size_t index);

// What a click on a row at `pointer` asks for.
struct SetupRowClick {
    std::optional<std::size_t> chosen;
    std::optional<std::size_t> compare;
};
SetupRowClick setup_row_click(const ImRect& row, ImVec2 pointer, std::optional<std::size_t> loaded,
                              std::size_t index);

}  // namespace vd::app
