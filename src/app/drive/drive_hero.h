#pragma once

// The top-left of DRIVE: the chosen car in its chosen livery, its badge, brand, name and figures, and a
// strip of its liveries to choose from.

#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "games/assetto_corsa/content/catalogue.h"

namespace vd::app {

struct App;

// The figure pills of a car: power (when above 0), weight, class and year, empty ones left out.
std::vector<std::string> hero_pills(const ac::CarEntry& car);

// Where the hero's texts stand, from its top: the name in the largest size whose lines (two at most, the
// last cut with "…" when more would follow) leave the figure pills room above the livery strip (or the
// hero's bottom margin without a strip); one line in the smallest size when none does.
struct HeroText {
    float name_size = 0;
    std::vector<std::string> name_lines;
    float name_top = 0;
    float pills_top = 0;
    float pills_bottom = 0;  // the lowest the pills may reach
};
inline constexpr float k_hero_pill_height = 24.0f;
HeroText hero_text(std::string_view name, float width, float height, bool livery_strip);

inline constexpr float k_livery_cell_width = 76.0f;
inline constexpr float k_livery_cell_step = 84.0f;

// How many livery thumbnails of `count` fit on the strip of a hero `width` wide: each ends at or before
// 0.62 of the width, counted from its left edge at 26.
std::size_t livery_strip_fit(std::size_t count, float width);

// The tooltip of a livery thumbnail: the livery's name.
std::string drive_hero_label(std::string_view livery_name);

// Chooses livery `index` of the chosen car's list: the hero shows it and the session carries it.
void choose_livery(App& app, std::size_t index);

void draw_drive_hero(App& app, const ImRect& rect, std::span<const ac::CarEntry> cars,
                     std::span<const std::optional<std::string>> car_previews,
                     const std::optional<std::string>& game_folder, std::string_view folder_note = {});

}  // namespace vd::app
