#pragma once

// The command palette (Ctrl K): type part of a name, jump to a page, a car or a circuit.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "games/assetto_corsa/content/catalogue.h"
#include "kit/icons.h"

namespace vd::app {

struct App;

enum class PaletteKind : std::uint8_t { Page, Car, Circuit };

struct PaletteEntry {
    std::string label;
    PaletteKind kind = PaletteKind::Page;
    std::size_t target = 0;  // the page's number, or the index into the car or layout list
    kit::IconKind icon = kit::IconKind::Home;
    std::string note;  // dimmed beside the label: the folder of a car whose name another car has
    bool operator==(const PaletteEntry&) const = default;
};

std::string_view palette_kind_text(PaletteKind kind);

// The catalogue's names lower-cased once, for matching keystroke after keystroke.
struct PaletteIndex {
    std::uint64_t generation = 0;
    bool built = false;
    std::vector<std::string> car_names, car_brands, track_names, track_countries;
};

// What the palette lists for a query: pages (all nine for an empty query, else up to 3), then up to 4 cars
// and 4 circuits once the catalogue is there. `catalogue` is none before it arrived.
std::vector<PaletteEntry> palette_entries(std::string_view query, const ac::Catalogue* catalogue,
                                          PaletteIndex& index);

// The panel's top-left corner and size on a screen, `h` being its entrance.
ImRect palette_rect(ImVec2 screen, std::size_t rows, float h);
// Where the row numbered `row` (from 0) stands on the panel.
ImRect palette_row_rect(const ImRect& panel, std::size_t row);

// While the palette is open it is the topmost layer that takes keys: its Escape closes it and nothing
// under it (the after-drive card, the screenshot viewer). Called before anything reads Escape.
void palette_takes_escape(const App& app);

// Draws the palette while it is open and applies a choice, Escape or a click beside it.
void draw_command_palette(App& app, ImVec2 screen);

}  // namespace vd::app
