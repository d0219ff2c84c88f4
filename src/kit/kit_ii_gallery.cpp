// Vector arithmetic on the toolkit's points.
#define IMGUI_DEFINE_MATH_OPERATORS

#include "kit/kit_ii_gallery.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "kit/button.h"
#include "kit/card.h"
#include "kit/controls.h"
#include "kit/text_block.h"
#include "kit/theme.h"

namespace vd::kit {

namespace {

// What the controls of one cell edit; kept for the run so the gallery can be played with.
struct CellState {
    // Two separate texts, so that an empty and a filled field stand side by side.
    std::string empty_search;
    std::string search = "Nords";
    // Lies within the 0.8 to 1.4 passed to the slider.
    double slider = 1.2;
    bool off = false;
    bool on = true;
    // An index into the three views, so the middle one, "Circuits", starts chosen.
    std::size_t segment = 1;
    // One flag serves both chips: true means "Dry", false means "Wet".
    bool chip = true;
};

// Moves ImGui's cursor to an offset from the cell's top left corner; the next control is placed
// there.
void at(const ImRect& cell, float x, float y) {
    ImGui::SetCursorScreenPos(cell.Min + ImVec2(x, y));
}

// Lays out one cell in three rows at fixed offsets from its corner. Controls are placed with the
// cursor, while headings, cards and values are painted into rectangles through the draw list. The
// same labels recur in each cell, so the caller has to push a distinct ID first.
void cell(CellState& s, const ImRect& area, std::string_view title) {
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    paint_small_heading(painter, area.Min + ImVec2(12, 6), title);

    // Buttons and chips.
    const float row1 = 24;
    // At the widths asked for, the six buttons and five gaps of 8 take 552 points. The row ends at
    // 564, 20 short of the first chip.
    at(area, 12, row1);
    accent_button("DRIVE", 92, 36, false);
    ImGui::SameLine(0, 8);
    accent_button("JOINING", 92, 36, true);
    ImGui::SameLine(0, 8);
    warm_button("STAR", 80, 36);
    ImGui::SameLine(0, 8);
    // Covers "LOCKED" and "Never", and has to be closed before "Later", which shows the same
    // button enabled.
    ImGui::BeginDisabled();
    accent_button("LOCKED", 88, 36, false);
    ImGui::SameLine(0, 8);
    secondary_button("Never", 80, 36);
    ImGui::EndDisabled();
    ImGui::SameLine(0, 8);
    secondary_button("Later", 80, 36);
    at(area, 584, row1 + 5);
    // A click on either chip flips the shared flag, so clicking the chosen chip switches to the
    // other one too.
    if (choice_chip("Dry", s.chip).clicked) s.chip = !s.chip;
    at(area, 584 + 44, row1 + 5);
    if (choice_chip("Wet", !s.chip).clicked) s.chip = !s.chip;

    // Input controls.
    const float row2 = 70;
    at(area, 12, row2);
    search_field("empty", s.empty_search, "Search cars", 150);
    at(area, 170, row2);
    search_field("filled", s.search, "Search", 120);
    at(area, 298, row2 + 4);
    stepped_slider(1, s.slider, 0.8, 1.4, 0.05, 130);
    at(area, 436, row2 + 4);
    toggle_switch("off", s.off);
    at(area, 484, row2 + 4);
    toggle_switch("on", s.on);
    at(area, 536, row2 - 2);
    constexpr std::array<std::string_view, 3> views = {"Cars", "Circuits", "Skins"};
    // The result holds an index when a choice was made; otherwise the segment stays as it was.
    if (auto chosen = segmented_choice(2, views, s.segment, 34)) s.segment = *chosen;

    // Surfaces and text blocks.
    const float row3 = 106;
    // Fixes the top edge at row3, so the boxes made with it line up whatever their height.
    const auto box = [&](float x, float w, float h) {
        return ImRect(area.Min + ImVec2(x, row3), area.Min + ImVec2(x + w, row3 + h));
    };
    const ImRect rest = box(12, 84, 84);
    // The last argument is a constant, 0 here and 1 for the next card, so the resting and the
    // hovered look show together without a pointer.
    paint_card_surface(painter, rest, 0.0f);
    // The text begins 10 points in from the left and may use 84 - 20 = 64 points, which leaves 10
    // on the right and makes the long name wrap.
    paint_wrapped_text(painter, rest.Min.x + 10, rest.Min.y + 20, "Nordschleife Endurance", 14,
                       theme_colour(Slot::text), rest.GetWidth() - 20);
    const ImRect lit = box(106, 84, 84);
    paint_card_surface(painter, lit, 1.0f);
    paint_wrapped_text(painter, lit.Min.x + 10, lit.Min.y + 20, "hovered", 14, theme_colour(Slot::text), 64);
    const ImRect inset = box(200, 84, 84);
    paint_inset_panel(painter, inset);
    paint_wrapped_text(painter, inset.Min.x + 10, inset.Min.y + 20, "inset", 14, theme_colour(Slot::text),
                       64);
    labelled_value(painter, box(294, 130, 42), "TOP SPEED", "287 km/h", 1.0f);
    {
        const ImRect second = box(294, 130, 42);
        // The same box moved down by 46: its height of 42 plus a gap of 4. The value is made of
        // spaces, to show how a blank reading is painted.
        labelled_value(painter, {second.Min + ImVec2(0, 46), second.Max + ImVec2(0, 46)}, "BALLAST", "   ",
                       1.0f);
    }
    at(area, 434, row3 - 16);
    // A child window gives the note its own 140 point width to lay out in. ImGui needs EndChild
    // for each BeginChild, whatever BeginChild returns.
    ImGui::BeginChild(
        "notes", {140, 110}, ImGuiChildFlags_None,
        ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoInputs);
    dim_note("A dim note under a section.");
    space_then_block();
    ImGui::EndChild();
    at(area, 584, row3 - 6);
    // The width is what remains to the right of x = 584 less a margin of 12, so the cell has to be
    // wider than 596 points. A 700 point cell leaves 104.
    ImGui::BeginChild("empty", {area.GetWidth() - 596, 98}, ImGuiChildFlags_None,
                      ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar);
    empty_state_card("No saved plans yet. Plan a session and save it.");
    ImGui::EndChild();
}

}  // namespace

void draw_kit_ii_gallery() {
    // Static, so edits last from frame to frame. Cell c of palette i uses entry i * 2 + c; ten
    // entries serve five palettes.
    static std::vector<CellState> states(10);
    const Looks saved = current_looks();
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    const ImVec2 origin = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    const std::vector<Palette> palettes = palette_presets();
    const float height = size.y / static_cast<float>(palettes.size());
    const float width = size.x / 2;
    // The false replaces the current clip rectangle instead of narrowing it, so the cells can
    // paint over the window's padding.
    painter.PushClipRect(origin, origin + size, false);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    for (std::size_t i = 0; i < palettes.size(); ++i) {
        for (int c = 0; c < 2; ++c) {
            // Starts from the saved looks each time, so font and motion settings carry over and
            // just the palette and corners differ.
            Looks looks = saved;
            looks.palette = palettes[i].name;
            looks.corners = c == 0 ? Corners::Square : Corners::Round;
            // Has to come before the background and the cell, which both take their colours from
            // the installed theme.
            install_theme(looks);
            const ImVec2 min(origin.x + width * static_cast<float>(c),
                             origin.y + height * static_cast<float>(i));
            const ImRect area(min, min + ImVec2(width, height));
            painter.AddRectFilled(area.Min, area.Max, straight_rgba32(theme_colour(Slot::background)));
            const std::string title = std::string(palettes[i].name) +
                                      (c == 0 ? "  \u00b7  square corners" : "  \u00b7  round corners");
            // The same number as the state's index. Palette 2 with round corners is 2 * 2 + 1 = 5,
            // and its "DRIVE" button gets an ID different from those in the other cells.
            ImGui::PushID(static_cast<int>(i * 2 + static_cast<std::size_t>(c)));
            cell(states[i * 2 + static_cast<std::size_t>(c)], area, title);
            ImGui::PopID();
        }
    }
    ImGui::PopStyleVar();
    painter.PopClipRect();
    install_theme(saved);
}

}  // namespace vd::kit
