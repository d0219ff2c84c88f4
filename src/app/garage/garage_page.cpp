// Vector arithmetic on the toolkit's points.
#define IMGUI_DEFINE_MATH_OPERATORS

#include "app/garage/garage_page.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <variant>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/app.h"
#include "app/cards/content_marks.h"
#include "app/garage/garage_data.h"
#include "app/garage/setup_editor.h"
#include "app/garage/setup_rows.h"
#include "art/art_paths.h"
#include "art/thumbs.h"
#include "kit/card.h"
#include "kit/context_memory.h"
#include "kit/marks.h"
#include "kit/motion.h"
#include "kit/placeholder.h"
#include "kit/text.h"
#include "kit/text_block.h"
#include "kit/theme.h"
#include "kit/widget.h"

namespace vd::app {

namespace {

using kit::Colour;
using kit::Family;
using kit::Slot;

// The setup rows take the width of their column less 8, so in a column of 300 they are 292 wide
// and line up with the car card. Change the two widths together.
constexpr float k_card_width = 292;
constexpr float k_card_height = 168;
constexpr float k_column_width = 300;
constexpr float k_row_height = 64;

// Each text is painted into a place reserved for it beforehand, so the layout moves on by the
// reserved heights of 28 and 18, whatever the text measures.
void draw_no_car() {
    const float entrance = motion::appear_for_text(ImGui::GetID("page-title"), "Garage");
    const kit::OpacityScope fade(entrance);
    const kit::Response title = kit::reserve(0, {300, 28}, kit::Sense::Hover);
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    kit::paint_text(painter, title.rect.Min, "Garage", {Family::Proportional, 20.0f},
                    kit::theme_colour(Slot::accent));
    const kit::Response line = kit::reserve(0, {400, 18}, kit::Sense::Hover);
    kit::paint_text(painter, line.rect.Min, "Pick a car on the DRIVE page first.",
                    {Family::Proportional, 12.0f}, kit::scaled(kit::theme_colour(Slot::text), 0.55f));
}

// Paints from back to front, and the order matters: the card surface, the picture or a
// placeholder, the gradient, the border, then badge and text. The fade scope covers the whole
// card, but the picture and the badge take their tint as a plain colour, so the current opacity is
// read inside the scope and multiplied in by hand.
void draw_car_card(App& app, const ImRect& card, const std::string& game_folder, const ac::CarEntry& car) {
    const float entrance = motion::appear_for_text(ImGui::GetID("garage-car"), car.id);
    const kit::OpacityScope fade(entrance);
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    kit::paint_card_surface(painter, card, 0.0f);
    const float opacity = kit::current_opacity();

    std::optional<art::Texture> badge;
    bool pictured = false;
    std::string folder_note;
    if (const ac::Catalogue* catalogue = received_catalogue(app).get()) {
        // Looked up by id, because the note and the preview below go by the car's position in the
        // catalogue.
        const auto found = std::ranges::find(catalogue->cars, car.id, &ac::CarEntry::id);
        if (found != catalogue->cars.end())
            folder_note =
                car_folder_note(*catalogue, static_cast<std::size_t>(found - catalogue->cars.begin()));
    }
    if (app.thumbnails) {
        if (const ac::Catalogue* catalogue = received_catalogue(app).get()) {
            for (std::size_t i = 0; i < catalogue->cars.size(); ++i) {
                if (catalogue->cars[i].id != car.id) continue;
                // A car can have a preview path and still no texture to show; `pictured` then
                // stays false and the placeholder is drawn.
                if (i < catalogue->car_previews.size() && catalogue->car_previews[i]) {
                    if (auto picture =
                            app.thumbnails->texture_for(*catalogue->car_previews[i], art::ThumbSize::Full)) {
                        art::paint_cover(painter, *picture, card.Min, card.Max,
                                         art::picture_tint(0.9f * opacity), kit::card_look(0).radius);
                        pictured = true;
                    }
                }
                break;
            }
        }
        badge = app.thumbnails->texture_for(art::car_badge_path(game_folder, car.id), art::ThumbSize::Thumb);
    }
    if (!pictured) {
        // The mark is kept out of the bottom 70 of the card, where the name and the setup count
        // go. That leaves it 98 of the 168.
        const ImRect upper{card.Min, {card.Max.x, card.Max.y - 70}};
        kit::paint_placeholder(painter, card, {{}, car.name}, 1.0f, kit::card_look(0).radius);
        kit::paint_placeholder_mark(painter, upper, car_placeholder(car), 1.0f);
    }
    // Fades the lower half into the surface colour, from 10 above the centre down, so the text
    // stays readable over a picture.
    kit::paint_vertical_gradient(painter, {{card.Min.x, card.GetCenter().y - 10}, card.Max},
                                 kit::k_transparent, kit::surface_colour());
    // The picture covers the card's own edge: drawn again over it, as every other card has one.
    const kit::CardLook look = kit::card_look(0);
    kit::stroke_inside(painter, card, look.radius, 1.0f, look.border);

    const float left = card.Min.x + 16;
    float name_x = left;
    if (badge) {
        const ImVec2 at(left, card.Max.y - 60);
        // The same value in all four channels is white already multiplied by the opacity: 0.5
        // gives 128 in each.
        const auto g = static_cast<std::uint8_t>(std::lround(255.0f * opacity));
        painter.AddImage(badge->id, at, at + ImVec2(20, 20), {0, 0}, {1, 1},
                         kit::straight_rgba32(Colour{g, g, g, g}));
        // The badge is 20 wide and 8 stay free beside it. The width left for the name shrinks by
        // the same 28, from 262 to 234.
        name_x = left + 28;
    }
    kit::paint_text_with_note(painter, name_x, card.Max.y - 50, car.name.empty() ? car.id : car.name,
                              kit::shown_text(folder_note), 17.0f, kit::theme_colour(Slot::text),
                              card.Max.x - 14 - name_x);
    kit::paint_wrapped_text(painter, left, card.Max.y - 24, setup_count_text(app.garage.saved.size()), 12.0f,
                            kit::theme_colour(Slot::accent), card.Max.x - 14 - left);
}

// Being compared wins over the pointer: a compared chip looks the same whether or not the pointer
// is on it.
void paint_vs_chip(ImDrawList& painter, const ImRect& chip, bool compared, bool pointer_inside) {
    const float radius = kit::corner_radius(8, 12);
    Colour fill = compared ? kit::theme_colour(Slot::accent_warm)
                           : kit::scaled(kit::theme_colour(Slot::text), pointer_inside ? 0.18f : 0.08f);
    Colour label =
        compared ? kit::theme_colour(Slot::background) : kit::scaled(kit::theme_colour(Slot::text), 0.7f);
    kit::fill_rect(painter, chip, radius, fill);
    kit::paint_text_centred(painter, chip.GetCenter(), "VS", {Family::Monospace, 10.0f}, label);
}

}  // namespace

// Draws the rows and reports presses without changing any garage state. `chosen` and `compare` are
// written only on a press, so the caller passes them in empty and acts on them after the list is
// drawn.
void saved_setup_rows(std::span<const ac::SavedSetup> saved, std::optional<std::size_t> loaded,
                      std::optional<std::size_t> comparing, std::span<const ac::TrackEntry> layouts,
                      std::optional<std::size_t>& chosen, std::optional<std::size_t>& compare) {
    const float width = ImGui::GetContentRegionAvail().x - 8;
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    for (std::size_t i = 0; i < saved.size(); ++i) {
        const ac::SavedSetup& setup = saved[i];
        // The path makes the ids below unique to each row and ties their animations to the file,
        // so they stay with it when the list order changes.
        ImGui::PushID(setup.path.c_str());
        const ImVec2 origin = ImGui::GetCursorScreenPos();
        // The second argument grows by 0.03 a row and stops at 0.3, which row index 10 reaches, so
        // a long list does not stretch the entrance further.
        const float entrance =
            motion::appear(ImGui::GetID("entrance"), std::min(0.03f * static_cast<float>(i), 0.3f));
        const kit::OpacityScope fade(entrance);
        // The row slides in from 16 to the right: at an entrance of 0.25 it is still 12 off. Both
        // corners move together, and the same rectangle takes the pointer, so presses match what
        // is seen.
        const ImRect row(origin + ImVec2(16 * (1 - entrance), 0),
                         origin + ImVec2(16 * (1 - entrance) + width, k_row_height));
        const kit::Response r = kit::interact(ImGui::GetID("row"), row, kit::Sense::Click);
        const kit::CardHover card = kit::animated_card_surface(painter, row, r.hovered, ImGui::GetID("card"));
        if (r.hovered) kit::show_pointing_hand();

        const float bar = kit::animate_amount(ImGui::GetID("loaded"), loaded == i, 0.14f);
        if (bar > 0)
            kit::fill_rect(painter, {{row.Min.x, row.Min.y + 14}, {row.Min.x + 3, row.Max.y - 14}}, 0,
                           kit::scaled(kit::theme_colour(Slot::accent), bar));
        // Leaves 18 free on the left, past the loaded bar, and 64 on the right for the VS chip.
        const float text_width = row.GetWidth() - 18 - 64;
        kit::paint_wrapped_text(painter, row.Min.x + 18, row.Min.y + 22, setup.name, 15.0f,
                                kit::theme_colour(Slot::text), text_width);
        kit::paint_wrapped_text(painter, row.Min.x + 18, row.Min.y + 44, saved_setup_place(setup, layouts),
                                12.0f, kit::scaled(kit::theme_colour(Slot::accent), 0.85f), text_width);

        if (std::optional<ImRect> chip = vs_chip_rect(row, loaded, i)) {
            // The animated hover amount keeps the chip visible while the row's highlight fades
            // out. The compared row shows its chip without the pointer.
            if (card.hover > 0.01f || comparing == i)
                paint_vs_chip(painter, *chip, comparing == i,
                              r.hovered && chip->Contains(ImGui::GetIO().MousePos));
        }
        if (r.clicked) {
            // Row and chip share one click area, so the pointer position decides whether the press
            // chooses the setup or compares it.
            const SetupRowClick click = setup_row_click(row, ImGui::GetIO().MousePos, loaded, i);
            if (click.chosen) chosen = click.chosen;
            if (click.compare) compare = click.compare;
        }
        // Goes back to the unshifted origin before taking up 72 of height, the row and a gap of 8,
        // so the slide does not disturb the rows below.
        ImGui::SetCursorScreenPos(origin);
        ImGui::Dummy({width, k_row_height + 8});
        ImGui::PopID();
    }
}

void setup_differences(std::size_t differences, std::string_view name, GarageState& state) {
    const std::string label = differences_label(name, differences);
    const kit::TextStyle style{Family::Proportional, 12.5f};
    const ImVec2 size = kit::text_size(label, style);
    const kit::Response r = kit::reserve(0, {size.x, 26}, kit::Sense::Hover);
    kit::paint_text(*ImGui::GetWindowDrawList(), {r.rect.Min.x, r.rect.GetCenter().y - size.y / 2}, label,
                    style, kit::theme_colour(Slot::accent_warm));
    ImGui::SameLine(0, 12);
    // The chip comes first in the condition because it has to be drawn in every case. Passing the
    // position already compared is what makes compare_setups stop.
    if (kit::choice_chip("Stop comparing", false).clicked && state.comparing)
        compare_setups(state, *state.comparing);
}

// Runs once a frame, in an order that matters: the garage is loaded before the card and the list
// read it, and presses are applied before the editor is drawn, so the editor already shows the new
// setup in that frame.
void draw_garage_page(App& app, const std::string& game_folder, std::span<const ac::CarEntry> cars,
                      std::span<const ac::TrackEntry> tracks) {
    if (!app.chosen_car || *app.chosen_car >= cars.size()) {
        draw_no_car();
        return;
    }
    const ac::CarEntry& car = cars[*app.chosen_car];
    GarageState& state = app.garage;
    std::string circuit;
    // Without a chosen track the circuit stays empty, which is a valid key; the sheet and the
    // setups load all the same.
    if (app.chosen_track && *app.chosen_track < tracks.size()) circuit = tracks[*app.chosen_track].id;
    if (app.os)
        load_garage(state, *app.os, family::followup_store_in(app.data_folder),
                    GarageKey{car.id, circuit, game_folder, app.documents_override});

    const ImVec2 top_left = ImGui::GetCursorScreenPos();
    const ImVec2 available = ImGui::GetContentRegionAvail();
    const ImRect card(top_left, top_left + ImVec2(k_card_width, k_card_height));
    draw_car_card(app, card, game_folder, car);

    std::optional<std::size_t> chosen;
    std::optional<std::size_t> compare;
    ImGui::SetCursorScreenPos(top_left + ImVec2(0, k_card_height + 14));
    // Kept from going below zero in a small window, since ImGui reads a negative child size as a
    // distance from the far edge.
    const float list_height = std::max(0.0f, available.y - k_card_height - 14);
    if (state.saved.empty()) {
        // As wide as the car card and the setup rows.
        ImGui::BeginChild("garage-no-setups", {k_card_width, list_height});
        kit::empty_state_card("No setups saved for this car yet.");
        ImGui::EndChild();
    } else {
        ImGui::BeginChild("garage-setups", {k_column_width, list_height});
        saved_setup_rows(state.saved, state.loaded, state.comparing, tracks, chosen, compare);
        ImGui::EndChild();
    }
    // The outcome line is cleared first, so a setup that cannot be read keeps saying so.
    if (chosen) {
        state.message.reset();
        load_setup_against_sheet(state, *chosen);
    }
    // Does not clear the message first, unlike the load above.
    if (compare) compare_setups(state, *compare);
    // The rows were drawn before the press was taken: draw them again with it.
    if (chosen || compare) kit::request_repaint();

    // The list column of 300 and a gap of 16.
    const float editor_left = 316;
    ImGui::SetCursorScreenPos(top_left + ImVec2(editor_left, 0));
    const ImVec2 editor_size(std::max(0.0f, available.x - editor_left), available.y);
    if (ImGui::BeginChild("garage-editor", editor_size, false, ImGuiWindowFlags_NoScrollbar))
        draw_setup_editor(app, {ImGui::GetCursorScreenPos(), ImGui::GetCursorScreenPos() + editor_size});
    // ImGui wants EndChild even when BeginChild returned false, so it stands outside the
    // condition.
    ImGui::EndChild();
}

// Forgets only which inputs were loaded, so the next load_garage reads everything again, even for
// the same key. The old list and comparison stay until then, which lets the comparison find its
// file; unsaved edits are lost in that load.
void drop_garage_car_cache(App& app) {
    app.garage.loaded_for.reset();
}

}  // namespace vd::app
