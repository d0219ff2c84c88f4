#pragma once

// What the kit's cards and marks show of the installed content: a HOME car card from the catalogue, and a
// layout's outline as the circuit marks draw it.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "games/assetto_corsa/content/catalogue.h"
#include "games/assetto_corsa/content/tracks.h"
#include "kit/placeholder.h"

namespace vd::app {

// The folder of the car at `car_index` when another car of the catalogue has the same name (blanks around
// it and case aside), shown dimmed beside the name to tell them apart; empty when its name is its own
// or there is no such car. Worked out once per catalogue.
std::string car_folder_note(const ac::Catalogue& catalogue, std::size_t car_index);

// One car card of the HOME page.
struct CarCard {
    std::string name;
    std::string folder;   // see car_folder_note
    std::string caption;  // class and power, see kit::car_caption
    std::size_t car_index = 0;
    std::optional<std::string> preview;
    kit::PlaceholderArt placeholder;  // while the preview is missing or loading
};

// The card of the car at `car_index`, its preview when the catalogue has one; none outside the car list.
std::optional<CarCard> car_card(const ac::Catalogue& catalogue, std::size_t car_index);

// A car's picture placeholder: its brand's initials (its class's when the brand is unknown) on a tint from
// its name.
kit::PlaceholderArt car_placeholder(const ac::CarEntry& car);
// A circuit layout's: its name's initials on a tint from its name.
kit::PlaceholderArt track_placeholder(const ac::TrackEntry& track);

// The outline's points as fractions of its box, across and down.
std::vector<ImVec2> outline_points(const ac::TrackOutline& outline);

// kit::paint_track_line for a layout's outline as the catalogue holds it.
void paint_track_line(ImDrawList& painter, const ImRect& rect, const ac::TrackOutline& outline,
                      float progress, float head_position);

}  // namespace vd::app
