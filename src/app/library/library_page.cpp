// Vector arithmetic on the toolkit's points.
#define IMGUI_DEFINE_MATH_OPERATORS

#include "app/library/library_page.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include <fmt/format.h>

#include "app/app.h"
#include "app/cards/card_lists.h"
#include "app/cards/card_rows.h"
#include "app/cards/content_card.h"
#include "app/cards/content_marks.h"
#include "app/library/add_content.h"
#include "app/library/car_detail.h"
#include "app/library/library_actions.h"
#include "app/library/track_detail.h"
#include "app/media/media_view.h"
#include "art/thumbs.h"
#include "kept/lists.h"
#include "kept/settings.h"
#include "kit/button.h"
#include "kit/controls.h"
#include "kit/text_block.h"
#include "kit/theme.h"
#include "kit/widget.h"

namespace vd::app {

namespace {

using kit::Slot;

// Draws the view choices and, for cars and circuits, the search field, then reserves the space of
// both as one item. The counts are those of the whole catalogue, so typing a search does not
// change them.
void library_search_row(LibraryState& library, std::size_t cars, std::size_t layouts) {
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    constexpr float height = 34;
    const std::string car_label = fmt::format("Cars  {}", cars);
    const std::string circuit_label = fmt::format("Circuits  {}", layouts);
    // The order has to match LibraryView, since the position is cast to and from the enum. The
    // views point into the two label strings above, which therefore have to live until the choice
    // is drawn.
    const std::array<std::string_view, 5> labels = {car_label, circuit_label, "Screenshots", "Replays",
                                                    "Add content"};
    // The view changes before the search is laid out, so the field and its hint already belong to
    // the new view in the same frame.
    if (auto chosen = kit::segmented_choice(0x11b7a, labels, static_cast<std::size_t>(library.view), height))
        library.view = static_cast<LibraryView>(*chosen);
    // This reads the rectangle of the last item drawn, so it has to stay directly after the
    // choices.
    const float segments_right = ImGui::GetItemRectMax().x;
    float row_height = height;
    if (library.view == LibraryView::Cars || library.view == LibraryView::Circuits) {
        const SearchPlace place = library_search_place(width, segments_right - origin.x);
        // On its own row the field starts 10 points below the choices. Beside them it is set
        // against the right edge and centred in height: with a width of 1004 and a field of 270 it
        // starts at 734, and (34 - 30) / 2 puts it 2 points down.
        const ImVec2 at = place.own_row
                              ? ImVec2(origin.x, origin.y + height + 10)
                              : ImVec2(origin.x + width - place.width, origin.y + (height - 30) / 2);
        ImGui::SetCursorScreenPos({std::round(at.x), at.y});
        kit::search_field("library", library.search,
                          library.view == LibraryView::Cars ? "Car, brand, class" : "Circuit, country",
                          place.width);
        if (place.own_row) row_height = height + 10 + 30;
    }
    // The field was placed by hand, so the cursor goes back and one item covers the whole row: 34
    // points high, or 34 + 10 + 30 = 74 with the search below. What follows then starts under it
    // in both cases.
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy({width, row_height});
}

// Sizes the grid for the cards that passed the filter and leaves the drawing to draw_card_rows.
// The callback gets the index into the catalogue and the position in the filtered list, which
// differ as soon as a search hides something.
template <class CardOf>
std::optional<GridClick> library_rows(App& app, std::span<const std::uint32_t> shown, CardOf card_of) {
    const GridGeometry grid = library_grid(ImGui::GetContentRegionAvail().x, shown.size());
    return draw_card_rows(app.thumbnails.get(), shown, grid, card_of);
}

std::optional<GridClick> library_car_rows(App& app, const ac::Catalogue& catalogue, const std::string& game,
                                          std::span<const std::uint32_t> shown) {
    return library_rows(app, shown, [&](std::uint32_t index, std::size_t position) {
        const ac::CarEntry& car = catalogue.cars[index];
        const std::optional<std::string> none;
        // The preview list may be shorter than the car list, so a car past its end counts as one
        // without a picture. The empty value is a named local because the reference may refer to
        // it.
        const auto& preview = index < catalogue.car_previews.size() ? catalogue.car_previews[index] : none;
        const bool starred = std::ranges::find(app.kept.starred_cars, car.id) != app.kept.starred_cars.end();
        ContentCard card =
            car_card_model(game, car, preview, app.library.selected_car == index, starred, position);
        // The delay follows the position on show, not the catalogue index: the card at position 10
        // gets 0.12, even if it is car 900.
        card.delay = static_cast<float>(position) * 0.012f;
        card.title_note = car_folder_note(catalogue, index);
        // The widget id comes from the car's id, so a card keeps its identity when a search moves
        // it to another place.
        return std::pair{ImGui::GetID(car.id.c_str()), std::move(card)};
    });
}

std::optional<GridClick> library_track_rows(App& app, const ac::Catalogue& catalogue, const std::string& game,
                                            std::span<const std::uint32_t> shown) {
    return library_rows(app, shown, [&](std::uint32_t index, std::size_t position) {
        // The layouts of one circuit share an id, so the card's identity uses the star key, which
        // has the layout in it, such as "monza/gp".
        const std::string key = ac::track_star_key(catalogue.tracks[index]);
        ContentCard card =
            track_card_model(game, catalogue, index, app.library.selected_layout == index,
                             list_holds_track(app.kept.starred_tracks, catalogue.tracks, index), position);
        card.delay = static_cast<float>(position) * 0.012f;
        return std::pair{ImGui::GetID(key.c_str()), std::move(card)};
    });
}

void not_found_line() {
    const kit::TextStyle style{kit::Family::Proportional, 14.0f};
    const char* text = "The game has not been found yet \u2014 see Folders in the settings.";
    const kit::Response r = kit::reserve(0, kit::text_size(text, style), kit::Sense::Hover);
    kit::paint_text(*ImGui::GetWindowDrawList(), r.rect.Min, text, style,
                    kit::scaled(kit::theme_colour(Slot::text), 0.6f));
}

// Draws the grid, the detail or both for one kind of content, and returns what the detail's
// buttons asked for. Clicks on cards and stars are dealt with here; the other requests go back to
// the caller. Without a game folder there is only the line of text and an empty action.
LibraryAction draw_content_view(App& app, const ac::Catalogue& catalogue, bool cars) {
    if (!catalogue.game_folder) {
        not_found_line();
        return {};
    }
    const std::string& game = *catalogue.game_folder;
    LibraryState& library = app.library;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const ImRect area{origin, origin + avail};
    const LibraryColumns columns = library_columns(avail.x);
    const bool has_detail = cars ? library.selected_car.has_value() : library.selected_layout.has_value();
    // With room for both columns the flag has no meaning, and clearing it makes a page that is
    // narrowed later start from the grid. Without a selection it is cleared too, or a narrow page
    // would have neither grid nor detail.
    if (columns.side_by_side || !has_detail) library.detail_open = false;
    const bool detail_only = !columns.side_by_side && library.detail_open;
    // A child window given a width of 0 would take all the remaining space, hence the minimum of
    // 1.
    const ImRect list{area.Min, {area.Min.x + std::max(columns.list_width, 1.0f), area.Max.y}};
    ImRect detail{{area.Max.x - k_detail_width, area.Min.y}, area.Max};
    if (detail_only) {
        // The back button is 30 points high and the detail starts at 42, which leaves 12 between
        // them. A click only clears the flag: detail_only is already fixed, so the grid returns in
        // the next frame.
        ImGui::SetCursorScreenPos(area.Min);
        if (kit::secondary_button(cars ? "\u2039  All cars" : "\u2039  All circuits", 140, 30).clicked)
            library.detail_open = false;
        // The detail keeps the width it is laid out for.
        detail = {{area.Min.x, area.Min.y + 42},
                  {std::min(area.Max.x, area.Min.x + k_detail_width), area.Max.y}};
    }

    if (!detail_only) {
        ImGui::SetCursorScreenPos(list.Min);
        // Separate names let the two grids keep their own scroll positions.
        ImGui::BeginChild(cars ? "library-cars" : "library-tracks", list.GetSize());
        if (cars) {
            const auto shown = ac::filter_cars(library.cars_memo, catalogue, library.search,
                                               ac::CarSort::Brand, app.kept.starred_cars);
            if (shown.empty()) kit::space_then_block();
            const auto click = shown.empty() ? std::nullopt : library_car_rows(app, catalogue, game, shown);
            if (click && click->click == CardClick::Card) {
                // The click carries a catalogue index, not a place in the filtered list. On a wide
                // page the detail below shows the new car in this same frame; on a narrow one the
                // flag takes effect in the next.
                library.selected_car = click->index;
                library.detail_open = true;
            }
            // A star leaves the selection alone. It changes the list in memory first and then
            // saves the settings, so the card shows it from the next frame on.
            if (click && click->click == CardClick::Star && click->index < catalogue.cars.size()) {
                kept::toggle_starred(app.kept.starred_cars, catalogue.cars[click->index].id);
                kept::save_settings(app.data_folder, app.kept);
            }
        } else {
            const auto shown = ac::filter_tracks(library.tracks_memo, catalogue, library.search,
                                                 ac::TrackSort::Name, app.kept.starred_tracks);
            if (shown.empty()) kit::space_then_block();
            const auto click = shown.empty() ? std::nullopt : library_track_rows(app, catalogue, game, shown);
            if (click && click->click == CardClick::Card) {
                library.selected_layout = click->index;
                library.detail_open = true;
            }
            if (click && click->click == CardClick::Star && click->index < catalogue.tracks.size()) {
                // Circuits are starred by layout key and not by index, so a star still fits after
                // a new scan has changed the order.
                kept::toggle_starred(app.kept.starred_tracks,
                                     ac::track_star_key(catalogue.tracks[click->index]));
                kept::save_settings(app.data_folder, app.kept);
            }
        }
        // A child has to be ended whatever its beginning returned, so this stands outside the
        // branches.
        ImGui::EndChild();
    }

    LibraryAction action;
    if (!columns.side_by_side && !detail_only) {
        // The detail column is folded away: the grid has the page.
    } else if (cars && library.selected_car && *library.selected_car < catalogue.cars.size()) {
        const std::size_t i = *library.selected_car;
        const std::optional<std::string> none;
        const auto& preview = i < catalogue.car_previews.size() ? catalogue.car_previews[i] : none;
        const bool brings = i < catalogue.car_patch_config.size() && catalogue.car_patch_config[i];
        // The patch counts as installed only with both its loader and its folder.
        const bool installed = catalogue.patch.has_loader && catalogue.patch.has_folder;
        action = draw_car_detail(app, detail, game, i, catalogue.cars[i], car_folder_note(catalogue, i),
                                 preview, brings, installed);
    } else if (!cars && library.selected_layout && *library.selected_layout < catalogue.tracks.size()) {
        const std::size_t i = *library.selected_layout;
        // Without an outline for this index the detail gets a null pointer and falls back to the
        // circuit's picture files.
        const auto outline = i < catalogue.outlines.size() ? catalogue.outlines[i] : nullptr;
        action = draw_track_detail(app, detail, game, i, catalogue.tracks[i], catalogue.tracks, outline);
    }
    // The columns were placed by hand, so one item over the whole area tells the parent window how
    // much was used.
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy(avail);
    return action;
}

}  // namespace

// Repairs the selections, carries out a waiting request to open something, draws the chosen view
// and applies its action last.
void draw_library_page(App& app, const std::shared_ptr<const ac::Catalogue>& catalogue) {
    static const ac::Catalogue k_none;
    const ac::Catalogue& shown = catalogue ? *catalogue : k_none;
    LibraryState& library = app.library;
    // Until the scan answers, the lists are empty and both selections become none, so the first
    // real catalogue starts from the DRIVE choices. Later a selection changes only if it falls
    // outside its list: with 7 selected and 7 chosen, a list cut to 3 gives 0.
    library.selected_car = repaired_choice(library.selected_car, app.chosen_car, shown.cars.size());
    library.selected_layout = repaired_choice(library.selected_layout, app.chosen_track, shown.tracks.size());
    // This comes after the repair so that the requested entry wins over the fallback. For a
    // circuit the first layout with the id is selected.
    if (library.open_when_found && catalogue) {
        const auto& [view, id] = *library.open_when_found;
        if (view == LibraryView::Cars) {
            const auto car = std::ranges::find(shown.cars, id, &ac::CarEntry::id);
            if (car != shown.cars.end())
                library.selected_car = static_cast<std::size_t>(car - shown.cars.begin());
        } else {
            const auto layout = std::ranges::find(shown.tracks, id, &ac::TrackEntry::id);
            if (layout != shown.tracks.end())
                library.selected_layout = static_cast<std::size_t>(layout - shown.tracks.begin());
        }
        library.detail_open = true;
        // The names view and id refer into this optional, so it may be emptied only after their
        // last use.
        library.open_when_found.reset();
    }

    library_search_row(library, shown.cars.size(), shown.tracks.size());
    // The toolkit has already put its item spacing after the row, so that is taken off here: with
    // a spacing of 8 the item is 6 high and ends 14 points below the row.
    ImGui::Dummy({0, 14 - ImGui::GetStyle().ItemSpacing.y});

    LibraryAction action;
    switch (library.view) {
        case LibraryView::Cars:
            action = draw_content_view(app, shown, true);
            break;
        case LibraryView::Circuits:
            action = draw_content_view(app, shown, false);
            break;
        case LibraryView::Screenshots:
        case LibraryView::Replays:
            draw_media_view(app, library.view == LibraryView::Screenshots);
            break;
        case LibraryView::AddContent:
            ImGui::BeginChild("library-add-content");
            draw_mods_section(app);
            ImGui::EndChild();
            break;
    }
    // Applying comes after the drawing because an action can change the page and the chosen car or
    // track, which the code above still reads. Views without a detail column pass on the empty
    // action.
    apply_library_action(app, action);
}

}  // namespace vd::app
