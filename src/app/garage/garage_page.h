#pragma once

// GARAGE: the chosen car's setups, the setup editor and the engineer's notes.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <imgui.h>
#include <imgui_internal.h>

#include "games/assetto_corsa/content/catalogue.h"
#include "games/assetto_corsa/formats/setup_sheet.h"

namespace vd::app {

struct App;
struct GarageState;

void draw_garage_page(App& app, const std::string& game_folder, std::span<const ac::CarEntry> cars,
                      std::span<const ac::TrackEntry> tracks);

// The saved setups, one row each: a press on a row asks to load it (`chosen`), a press on its VS chip
// asks to compare with it (`compare`).
void saved_setup_rows(std::span<const ac::SavedSetup> saved, std::optional<std::size_t> loaded,
                      std::optional<std::size_t> comparing, std::span<const ac::TrackEntry> layouts,
                      std::optional<std::size_t>& chosen, std::optional<std::size_t>& compare);

// The line over the sheet while comparing: how many values differ, and a chip that stops comparing.
void setup_differences(std::size_t differences, std::string_view name, GarageState& state);

// The loaded setup's editor inside `column`: the engineer's panel, the tabs, one slider row per item and
// the footer with Save as new.
void draw_setup_editor(App& app, const ImRect& column);

// Forgets the loaded car, so the next frame that shows it reads its setups and notes again.
void drop_garage_car_cache(App& app);

}  // namespace vd::app
