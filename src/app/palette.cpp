/*
 * Draws a search box over the whole screen and carries out the pick. Each frame it rebuilds the
 * list of matching pages, cars and circuits from the query, then reads the arrows, pointer, Enter
 * and clicks against that same list. A pick changes the app's page and, for a car or circuit, its
 * chosen index too. Lower-cased names are kept between frames and rebuilt when the catalogue's
 * generation changes. While the palette is open it owns Escape, a claim that has to be renewed
 * every frame.
 */
#include "app/palette.h"

#include <algorithm>

#include <imgui_stdlib.h>

#include "app/app.h"
#include "app/cards/content_marks.h"
#include "app/layer.h"
#include "app/main_frame.h"
#include "base/text.h"
#include "kit/colour.h"
#include "kit/fonts.h"
#include "kit/key_hash.h"
#include "kit/motion.h"
#include "kit/text.h"
#include "kit/text_block.h"
#include "kit/theme.h"
#include "kit/widget.h"

namespace vd::app {

namespace {

// Applies only to a typed query; with an empty one every page is listed.
constexpr std::size_t k_max_pages = 3;
// Counted for cars and circuits separately, so a query gives at most 3 + 4 + 4 = 11 rows.
constexpr std::size_t k_max_items = 4;

void refresh(PaletteIndex& index, const ac::Catalogue& catalogue) {
    // `built` is needed besides the generation: a fresh index could otherwise match a catalogue by
    // its initial number and stay empty.
    if (index.built && index.generation == catalogue.generation) return;
    // Emptied before filling, or the new names would be added behind the old ones. Position i in
    // these lists has to belong to entry i of the catalogue.
    index = {};
    index.generation = catalogue.generation;
    index.built = true;
    for (const ac::CarEntry& car : catalogue.cars) {
        index.car_names.push_back(to_lower(car.name));
        index.car_brands.push_back(to_lower(car.brand));
    }
    for (const ac::TrackEntry& track : catalogue.tracks) {
        index.track_names.push_back(to_lower(track.name));
        index.track_countries.push_back(to_lower(track.country));
    }
}

// Compares exactly, so both sides must already be lower-cased.
bool contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

// Who holds Escape while the palette is open.
ImGuiID escape_owner() {
    // Hashed without the current window's id, so the claim made outside the palette's layer and
    // the test made inside it use the same owner.
    return ImHashStr("palette-escape");
}

}  // namespace

// The lock hides Escape for the rest of the frame from code that does not name the owner, so this
// must run before anything else that reads the key.
void palette_takes_escape(const App& app) {
    if (app.command_palette.palette_open)
        ImGui::SetKeyOwner(ImGuiKey_Escape, escape_owner(), ImGuiInputFlags_LockThisFrame);
}

std::string_view palette_kind_text(PaletteKind kind) {
    switch (kind) {
        case PaletteKind::Page:
            return "Page";
        case PaletteKind::Car:
            return "Car";
        case PaletteKind::Circuit:
            return "Circuit";
    }
    return "";
}

// The rows come out as pages, then cars, then circuits, each group in its source's order. `target`
// is the enum value for a page and the catalogue index for the other two, so it can only be read
// together with the kind.
std::vector<PaletteEntry> palette_entries(std::string_view query, const ac::Catalogue* catalogue,
                                          PaletteIndex& index) {
    // Trimmed first, so a query of spaces counts as empty.
    const std::string q = to_lower(trim(query));
    std::vector<PaletteEntry> entries;
    for (const PageEntry& row : k_pages) {
        // Only pages are in the list at this point, so its size is their count. The query "s"
        // takes Records, Companions and Shaders, and Settings is left out by the limit.
        if (!q.empty() && (entries.size() == k_max_pages || !contains(to_lower(row.label), q))) continue;
        entries.push_back(
            {std::string(row.label), PaletteKind::Page, static_cast<std::size_t>(row.page), row.icon, {}});
    }
    if (q.empty() || !catalogue) return entries;
    // Has to come before the loops, which index the lower-cased lists by catalogue position
    // without a check of their own.
    refresh(index, *catalogue);
    std::size_t found = 0;
    for (std::size_t i = 0; i < catalogue->cars.size() && found < k_max_items; ++i) {
        if (!contains(index.car_names[i], q) && !contains(index.car_brands[i], q)) continue;
        entries.push_back({catalogue->cars[i].name, PaletteKind::Car, i, kit::IconKind::Car,
                           car_folder_note(*catalogue, i)});
        ++found;
    }
    // Starts again from zero, so many matching cars do not use up the circuits' places.
    found = 0;
    for (std::size_t i = 0; i < catalogue->tracks.size() && found < k_max_items; ++i) {
        if (!contains(index.track_names[i], q) && !contains(index.track_countries[i], q)) continue;
        entries.push_back({catalogue->tracks[i].name, PaletteKind::Circuit, i, kit::IconKind::Road, {}});
        ++found;
    }
    return entries;
}

// On a screen 1280 wide with three rows, the panel is 600 by 78 + 132 = 210 and starts at x 340.
// As `h` goes from 0 to 1, its top slides from 98 down to 110. A screen narrower than 640 keeps a
// margin of 20 on each side.
ImRect palette_rect(ImVec2 screen, std::size_t rows, float h) {
    const float width = std::min(screen.x - 40, 600.0f);
    const float height = 78 + 44 * static_cast<float>(rows);
    const float x = (screen.x - width) / 2;
    const float y = 110 - 12 * (1 - h);
    return {x, y, x + width, y + height};
}

// Rows are 40 high and start 44 apart, leaving a gap of 4. The highlight in `draw_command_palette`
// repeats these numbers, and so does the height in `palette_rect`, so they change together.
ImRect palette_row_rect(const ImRect& panel, std::size_t row) {
    const float top = panel.Min.y + 68 + 44 * static_cast<float>(row);
    return {panel.Min.x + 8, top, panel.Max.x - 8, top + 40};
}

void draw_command_palette(App& app, ImVec2 screen) {
    CommandPalette& palette = app.command_palette;
    if (!palette.palette_open) return;
    palette_takes_escape(app);  // also from the field, which would undo the typing on it
    // Holding the shared pointer for the whole call keeps the catalogue alive while the entries
    // are built from the plain pointer.
    const std::shared_ptr<const ac::Catalogue> catalogue = received_catalogue(app);
    // Built before the field is drawn, so a typed letter changes the list on the next frame, while
    // `n` and the rows agree throughout this one.
    const std::vector<PaletteEntry> entries =
        palette_entries(palette.palette_query, catalogue.get(), palette.index);
    const std::size_t n = entries.size();

    const float h = motion::appear(ImGui::GetID("palette"), 0);
    // The layer spans the screen, not only the panel, so a click beside the panel lands in it and
    // can close the palette.
    begin_layer("palette-layer", {0, 0, screen.x, screen.y}, true);
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    kit::fill_rect(painter, {0, 0, screen.x, screen.y}, 0,
                   kit::Colour{0, 0, 0, static_cast<std::uint8_t>(150 * h)});

    const ImRect panel = palette_rect(screen, n, h);
    const float x = panel.Min.x, y = panel.Min.y, w = panel.GetWidth();
    ImRect shadow = panel;
    shadow.Translate({0, 8});
    shadow.Expand(6);
    kit::fill_rect(painter, shadow, kit::corner_radius(12, 18), kit::Colour{0, 0, 0, 90});
    const float radius = kit::corner_radius(10, 16);
    kit::fill_rect(painter, panel, radius, kit::surface_colour());
    kit::stroke_inside(painter, panel, radius, 1.0f, kit::scaled(kit::theme_colour(kit::Slot::accent), 0.4f));
    kit::draw_icon(painter, kit::IconKind::Magnifier, {x + 20, y + 24, x + 36, y + 40},
                   kit::theme_colour(kit::Slot::accent));

    // The field, with the keyboard.
    ImGui::SetCursorScreenPos({x + 50, y + 20});
    ImGui::PushFont(kit::font(kit::Family::Proportional, 17).font);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    // Pads the text to a field 26 high: a font size of 17 leaves 4.5 above and below.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                        ImVec2(0, std::max(0.0f, (26 - ImGui::GetFontSize()) / 2)));
    ImGui::SetNextItemWidth(w - 70);
    // The field keeps the keyboard, except while a row is being clicked.
    // The layer opens without taking the focus, so it takes it here for the field.
    if (!ImGui::IsAnyItemActive() && !ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
        ImGui::FocusWindow(ImGui::GetCurrentWindow());
        // Applies to the next item submitted, so it has to stay ahead of the field.
        ImGui::SetKeyboardFocusHere();
    }
    if (ImGui::InputTextWithHint("##palette-field", "A page, a car or a circuit", &palette.palette_query)) {
        // The old row number would point at some other entry in the new list, so typing goes back
        // to the first.
        palette.palette_row = 0;
    }
    // Up and Down are the list's: the toolkit would otherwise move the keyboard's focus out of the field.
    if (ImGui::IsItemActive()) GImGui->ActiveIdUsingNavDirMask |= (1 << ImGuiDir_Up) | (1 << ImGuiDir_Down);
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
    ImGui::PopFont();
    painter.AddLine({x + 14, y + 60}, {x + w - 14, y + 60},
                    kit::paint_colour(kit::theme_colour(kit::Slot::line)), 1.0f);

    // Adding one on the left keeps this right for an empty list, where `n` - 1 would wrap round.
    // The test for Up stops the unsigned row from going below zero.
    if (ImGui::IsKeyPressed(ImGuiKey_DownArrow) && palette.palette_row + 1 < n) ++palette.palette_row;
    if (ImGui::IsKeyPressed(ImGuiKey_UpArrow) && palette.palette_row > 0) --palette.palette_row;

    if (n > 0) {
        // The eased value is an offset from the panel's first row, so the highlight moves with the
        // panel as it slides in and eases only between rows.
        const float top = kit::animate_value(ImGui::GetID("palette-lit"),
                                             static_cast<float>(palette.palette_row) * 44, 0.15f);
        kit::fill_rect(painter, {x + 8, y + 68 + top, x + w - 8, y + 68 + top + 40},
                       kit::corner_radius(6, 10), kit::scaled(kit::theme_colour(kit::Slot::accent), 0.14f));
    } else {
        const kit::TextStyle style{kit::Family::Proportional, 14};
        const char* text = "Nothing by that name.";
        kit::paint_text(painter, {x + 24, y + 90 - kit::text_size(text, style).y / 2}, text, style,
                        kit::scaled(kit::theme_colour(kit::Slot::text), 0.5f));
    }

    // The list is at most eleven rows: every row is drawn. A row under the pointer takes the highlight
    // when the pointer moves (or clicks), so a pointer resting over the list does not undo the arrows.
    const ImGuiIO& io = ImGui::GetIO();
    const bool pointer_used = io.MouseDelta.x != 0 || io.MouseDelta.y != 0 || ImGui::IsAnyMouseDown();
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < n; ++i) {
        const PaletteEntry& entry = entries[i];
        const ImRect row = palette_row_rect(panel, i);
        const kit::Response r =
            kit::interact(kit::widget_id(kit::key_hash_text("palette-row") + i), row, kit::Sense::Click);
        if (r.hovered) {
            if (pointer_used) palette.palette_row = i;
            kit::show_pointing_hand();
        }
        const float middle = row.GetCenter().y;
        kit::draw_icon(painter, entry.icon, {x + 22, middle - 8, x + 38, middle + 8},
                       kit::theme_colour(kit::Slot::accent));
        const kit::TextStyle kind{kit::Family::Monospace, 10};
        const std::string_view kind_text = palette_kind_text(entry.kind);
        const ImVec2 kind_size = kit::text_size(kind_text, kind);
        // The label ends 34 plus the kind's width before the right edge, and the kind itself ends
        // 22 before it, so 12 stays free between them.
        kit::paint_text_with_note(painter, x + 54, middle, kit::shown_text(entry.label),
                                  kit::shown_text(entry.note), 14.5f, kit::theme_colour(kit::Slot::text),
                                  w - 54 - 34 - kind_size.x);
        kit::paint_text(painter, {x + w - 22 - kind_size.x, middle - kind_size.y / 2}, kind_text, kind,
                        kit::scaled(kit::theme_colour(kit::Slot::text), 0.45f));
        if (r.clicked) chosen = i;
    }

    // The false turns off key repeat, so holding Enter counts as one press.
    if (ImGui::IsKeyPressed(ImGuiKey_Enter, false) || ImGui::IsKeyPressed(ImGuiKey_KeypadEnter, false)) {
        // The row is checked against the list, since it may be empty or have become shorter. Enter
        // then picks nothing, and the palette stays open.
        chosen = palette.palette_row < n ? std::optional(palette.palette_row) : std::nullopt;
    }
    if (chosen) {
        const PaletteEntry& entry = entries[*chosen];
        switch (entry.kind) {
            case PaletteKind::Car:
                // The entry carries the index into the catalogue used for this frame's list, which
                // is what the app stores.
                app.chosen_car = entry.target;
                app.page = Page::Drive;
                break;
            case PaletteKind::Circuit:
                app.chosen_track = entry.target;
                app.page = Page::Drive;
                break;
            case PaletteKind::Page:
                app.page = static_cast<Page>(entry.target);
                break;
        }
        palette.palette_open = false;
    } else if (ImGui::IsKeyPressed(ImGuiKey_Escape, escape_owner())) {
        palette.palette_open = false;
    } else if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) &&
               ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) &&
               !panel.Contains(ImGui::GetIO().MousePos)) {
        // A click outside the panel closes it. The hover test needs its flag because the text
        // field is usually the active item, and that would otherwise make the window count as not
        // hovered.
        palette.palette_open = false;
    }
    // Pairs with `begin_layer`; the only early return comes before the layer is opened.
    end_layer();
}

}  // namespace vd::app
