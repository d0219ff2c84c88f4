// Vector arithmetic on the toolkit's points.
#define IMGUI_DEFINE_MATH_OPERATORS

#include "app/library/track_detail.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/app.h"
#include "app/cards/content_marks.h"
#include "art/art_paths.h"
#include "art/thumbs.h"
#include "base/text.h"
#include "kit/button.h"
#include "kit/card.h"
#include "kit/marks.h"
#include "kit/motion.h"
#include "kit/text.h"
#include "kit/text_block.h"
#include "kit/theme.h"
#include "kit/widget.h"

namespace vd::app {

// Zero stands for an unknown length and gives an empty text instead of "0.00 km". Other lengths
// are rounded to two decimals, so 5793 becomes "5.79 km" and 999 becomes "1.00 km".
std::string length_text(std::uint32_t metres) {
    if (metres == 0) return {};
    return fmt::format("{:.2f} km", metres / 1000.0);
}

// Finds the entries with the same circuit id, in list order and including the one asked about, so
// a valid index gives at least one result. For the ids imola, monza, monza and index 1 it gives 1
// and 2; an index past the end gives none.
std::vector<std::size_t> circuit_layouts(std::span<const ac::TrackEntry> layouts, std::size_t index) {
    std::vector<std::size_t> same;
    if (index >= layouts.size()) return same;
    for (std::size_t i = 0; i < layouts.size(); ++i)
        if (layouts[i].id == layouts[index].id) same.push_back(i);
    return same;
}

std::string layout_tile_text(std::string_view layout) {
    return layout.empty() ? std::string("the only one") : std::string(layout);
}

// Chips are drawn only when a circuit has two or more layouts, so an unnamed one needs a label of
// its own beside the others.
std::string layout_chip_label(std::string_view layout) {
    return layout.empty() ? std::string("main") : std::string(layout);
}

// Turns the running time into the fraction of a 14 second round: 21 seconds is 1.5 rounds and
// gives 0.5. The whole rounds are taken off in double precision, so the motion stays smooth after
// a long run. Without motion the phase rests at 0.
float outline_phase(double seconds, bool moving) {
    if (!moving) return 0.0f;
    return static_cast<float>(seconds / 14.0 - std::floor(seconds / 14.0));
}

}  // namespace vd::app

namespace vd::app {

using kit::Colour;
using kit::Slot;

namespace {

// Asks for the full size rather than a card's thumbnail. No cache or no path gives none, and the
// callers then draw without that picture.
std::optional<art::Texture> large(art::TextureCache* textures, const std::optional<std::string>& path) {
    if (!textures || !path) return std::nullopt;
    return textures->texture_for(*path, art::ThumbSize::Full);
}

}  // namespace

// Paints the picture at the top of a detail card in layers: background, picture or placeholder,
// the see-through art, then the fade into the card. The order matters, since each layer covers the
// ones before it.
void draw_detail_image(art::TextureCache* textures, const ImRect& rect,
                       const std::optional<std::string>& picture, const std::optional<std::string>& art,
                       float opacity, const kit::PlaceholderArt& placeholder) {
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    // The picture fills the rectangle by covering it and may reach past its edges, so painting is
    // clipped, and also kept within the clip already in force.
    painter.PushClipRect(rect.Min, rect.Max, true);
    painter.AddRectFilled(rect.Min, rect.Max, kit::paint_colour(kit::theme_colour(Slot::background)), 12,
                          ImDrawFlags_RoundCornersTop);
    // The art is looked up before the placeholder is drawn, because initials under it would show
    // through.
    const auto art_texture = large(textures, art);
    if (auto texture = large(textures, picture)) {
        art::paint_cover(painter, *texture, rect.Min, rect.Max, art::picture_tint(opacity));
    } else {
        kit::PlaceholderArt shown = placeholder;
        if (art_texture) shown.initials.clear();
        kit::paint_placeholder(painter, rect, shown, opacity, 12, ImDrawFlags_RoundCornersTop);
    }
    if (const auto& texture = art_texture) {
        const ImRect inner{rect.Min + ImVec2(24, 24), rect.Max - ImVec2(24, 24)};
        const float tw = static_cast<float>(texture->width);
        const float th = static_cast<float>(texture->height);
        // A texture without size would divide by zero, and a rectangle under 48 points has nothing
        // left inside its margins.
        if (tw > 0 && th > 0 && inner.GetWidth() > 0 && inner.GetHeight() > 0) {
            // The smaller scale shows the art whole instead of cropping it. In a 400 by 224
            // rectangle the inside is 352 by 176, so a 512 by 512 texture is scaled by 0.34375 to
            // 176 by 176 and centred.
            const float scale = std::min(inner.GetWidth() / tw, inner.GetHeight() / th);
            const ImVec2 size{tw * scale, th * scale};
            const ImVec2 at = inner.GetCenter() - size * 0.5f;
            painter.AddImage(texture->id, at, at + size, {0, 0}, {1, 1}, art::picture_tint(opacity));
        }
    }
    // The last 40 points fade to the card's surface colour, so the picture has no hard lower edge.
    kit::paint_vertical_gradient(painter, {{rect.Min.x, rect.Max.y - 40}, rect.Max}, kit::k_transparent,
                                 kit::surface_colour());
    painter.PopClipRect();
}

// Draws the two buttons, the folder link and the note of a failed opening at the foot of a detail
// column. It carries nothing out itself: the clicked button's action, or one to open the folder,
// is returned, and an empty one if nothing was clicked.
LibraryAction detail_buttons(App& app, const ImRect& column, const DetailButton& first,
                             const DetailButton& second, const std::string& folder, std::string_view link) {
    // The strip is measured from the bottom of the column, from 96 to 14 points above it, so it
    // stays put however much text is above.
    const ImRect area{{column.Min.x + 18, column.Max.y - 96}, {column.Max.x - 18, column.Max.y - 14}};
    // A column under 56 points leaves less than 20 between the margins, too little for two buttons
    // with 10 between them.
    if (area.GetWidth() < 20 || area.GetHeight() < 1) return {};
    LibraryAction action;
    ImGui::SetCursorScreenPos(area.Min);
    ImGui::BeginChild(
        "detail-buttons", area.GetSize(), ImGuiChildFlags_None,
        ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBackground);
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const float half = (area.GetWidth() - 10) / 2;
    if (kit::accent_button(first.label, half, 40, false).clicked) action = first.action;
    ImGui::SameLine(0, spacing + 2);
    if (kit::secondary_button(second.label, half, 40).clicked) action = second.action;
    ImGui::Dummy({0, 8 - ImGui::GetStyle().ItemSpacing.y});

    const kit::TextStyle link_style{kit::Family::Proportional, 12.0f};
    // The link is shortened by measuring with the style it is painted in. Only the text on show is
    // cut; the action below carries the whole folder path.
    const std::string text =
        kit::fit_one_line(fmt::format("Show the folder  \u00b7  {}", kit::shown_text(link)), area.GetWidth(),
                          [&](std::string_view t) { return kit::text_size(t, link_style).x; });
    const kit::Response r =
        kit::reserve(ImGui::GetID("folder-link"), kit::text_size(text, link_style), kit::Sense::Click);
    kit::paint_text(*ImGui::GetWindowDrawList(), r.rect.Min, text, link_style,
                    kit::scaled(kit::theme_colour(Slot::text), r.hovered ? 0.85f : 0.55f));
    if (r.hovered) kit::show_pointing_hand();
    if (r.clicked) action = {LibraryAction::Kind::OpenFolder, 0, folder};

    // The note is set when the action is applied, after the page was drawn, so it appears in the
    // frame after the failed click.
    if (const auto& note = app.library.folder_message) {
        const kit::TextStyle note_style{kit::Family::Proportional, 11.5f};
        const std::string shown = kit::shown_text(*note);
        const kit::Response n =
            kit::reserve(0, kit::text_size(shown, note_style, area.GetWidth()), kit::Sense::Hover);
        kit::paint_text(*ImGui::GetWindowDrawList(), n.rect.Min, shown, note_style,
                        kit::theme_colour(Slot::accent_warm), area.GetWidth());
    }
    ImGui::EndChild();
    return action;
}

namespace {

// The chips of the circuit's layouts, wrapping into rows; the one clicked, if any.
std::optional<std::size_t> layout_chips(std::span<const ac::TrackEntry> layouts,
                                        std::span<const std::size_t> same, std::size_t shown) {
    std::optional<std::size_t> clicked;
    // The right edge is taken before the first chip, because the cursor and the space left change
    // with each one.
    const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    const kit::TextStyle chip_style{kit::Family::Proportional, 12.0f};
    for (std::size_t n = 0; n < same.size(); ++n) {
        const std::size_t i = same[n];
        const std::string label = kit::shown_text(layout_chip_label(layouts[i].layout));
        if (n > 0) {
            // The cursor first moves behind the previous chip to see whether the next one fits.
            // With the edge at 364, a cursor at 300 and a text of 40, 300 + 68 is too far and the
            // chip starts a new row. The first chip is not tested, as a new row would give it no
            // more space.
            ImGui::SameLine(0, 6);
            const float width = kit::text_size(label, chip_style).x + 28;
            if (ImGui::GetCursorScreenPos().x + width > right) ImGui::NewLine();
        }
        // The list index keeps chips with equal labels apart, such as an unnamed layout and one
        // called "main".
        ImGui::PushID(static_cast<int>(i));
        // The result is an index into the whole list, not a place among the chips, so it can be
        // used as the selected layout directly.
        if (kit::choice_chip(label, i == shown).clicked) clicked = i;
        ImGui::PopID();
    }
    return clicked;
}

}  // namespace

// Draws one layout's card from top to bottom: picture or moving outline, names, four values, the
// chips of its sister layouts and the buttons. Picking a chip changes the selection directly; the
// buttons' requests are returned to the caller.
LibraryAction draw_track_detail(App& app, const ImRect& column, const std::string& game_folder,
                                std::size_t index, const ac::TrackEntry& layout,
                                std::span<const ac::TrackEntry> layouts,
                                const std::shared_ptr<const ac::TrackOutline>& outline) {
    const std::string key = ac::track_star_key(layout);
    // The appearance is tied to the star key, so switching to another layout plays it again even
    // within the same circuit.
    const float a = motion::appear_for_texts(ImGui::GetID("library-track"), key, 0.0f);
    // The card slides up by 16 points as it appears: at 0.5 it still sits 8 too low. The shift is
    // vertical only, so x and the inner width can be taken from the unshifted column.
    const ImRect c{column.Min + ImVec2(0, (1 - a) * 16), column.Max + ImVec2(0, (1 - a) * 16)};
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    kit::paint_card_surface(painter, c, 0.0f);
    const float inner_width = column.GetWidth() - 36;
    const float x = column.Min.x + 18;

    const ImRect hero{c.Min, {c.Max.x, c.Min.y + 0.56f * c.GetWidth()}};
    const art::TrackArt paths = art::track_art_paths(game_folder, layout.id, layout.layout);
    // With outline points the line is drawn live, so no outline picture is passed and the
    // placeholder gets no initials. Without them the outline picture from the game's folder takes
    // its place.
    if (outline && !outline->points.empty()) {
        draw_detail_image(app.thumbnails.get(), hero, paths.preview, std::nullopt, a,
                          {{}, layout.name});  // the outline is drawn over it
        // draw_detail_image has removed its own clip by now, so the line needs a new one to stay
        // inside the picture.
        painter.PushClipRect(hero.Min, hero.Max, true);
        const kit::OpacityScope fade(a);
        paint_track_line(painter, {hero.Min + ImVec2(26, 26), hero.Max - ImVec2(26, 26)}, *outline, a,
                         outline_phase(ImGui::GetTime(), motion::ambient_motion_on(!app.kept.calm)));
        painter.PopClipRect();
    } else {
        draw_detail_image(app.thumbnails.get(), hero, paths.preview, paths.outline, a,
                          track_placeholder(layout));
    }

    float y = hero.Max.y + 16;
    if (!layout.country.empty()) {
        kit::paint_small_heading(painter, {x, y}, kit::shown_text(layout.country));
        // The heading's 20 points are used only when there is a country; otherwise everything
        // below moves up.
        y += 20;
    }
    kit::paint_wrapped_text(painter, x, y + 10, kit::shown_text(layout.name), 20.0f,
                            kit::scaled(kit::theme_colour(Slot::text), a), inner_width);

    const std::vector<std::size_t> same = circuit_layouts(layouts, index);
    const float tile = (inner_width - 10) / 2;
    const float row = y + 40;
    // Places the values in two columns 10 points apart, with 50 point tiles every 58 points. In a
    // 400 wide column the inside is 364 and a tile is 177, so the lower right one starts 187
    // across and 58 down.
    const auto at = [&](int col, int line) {
        const ImVec2 min{x + static_cast<float>(col) * (tile + 10), row + static_cast<float>(line) * 58};
        return ImRect{min, min + ImVec2(tile, 50)};
    };
    kit::labelled_value(painter, at(0, 0), "Length", length_text(layout.length_m), a);
    // Zero pit boxes means the number is not known, so the value is left empty, as with the
    // length.
    kit::labelled_value(painter, at(1, 0), "Pit boxes",
                        layout.pitboxes ? std::to_string(layout.pitboxes) : "", a);
    kit::labelled_value(painter, at(0, 1), "Layouts", std::to_string(same.size()), a);
    kit::labelled_value(painter, at(1, 1), "Layout", kit::shown_text(layout_tile_text(layout.layout)), a);

    const float top = row + 124;
    // The chips may use the space from 16 points below the tiles, which end at 108, to 14 above
    // the button strip.
    const float end = c.Max.y - 110;
    // A single layout offers no choice. More than 40 points are required because the heading takes
    // 22, and a child window of zero or negative height would be stretched by the toolkit.
    if (same.size() >= 2 && end - top > 40) {
        kit::paint_small_heading(painter, {x, top}, "Layouts here");
        ImGui::SetCursorScreenPos({x, top + 22});
        ImGui::BeginChild("layouts-here", {inner_width, end - top - 22}, ImGuiChildFlags_None,
                          ImGuiWindowFlags_NoBackground);
        // The rest of this frame still shows the old layout, since index and layout were passed
        // in; the new one is drawn from the next frame on.
        if (auto chosen = layout_chips(layouts, same, index)) app.library.selected_layout = *chosen;
        ImGui::EndChild();
    }

    const bool starred = std::ranges::find(app.kept.starred_tracks, key) != app.kept.starred_tracks.end();
    // The folder belongs to the circuit, so its layouts all lead to the same one, while the link's
    // text is the key with the layout in it.
    const std::string folder = content_folder(game_folder, "tracks", layout.id);
    // The buttons get the shifted card and so slide in with it. Driving names the layout by its
    // index, while the star needs the key, which is what the saved list holds.
    return detail_buttons(app, c, {"Drive here", {LibraryAction::Kind::DriveLayout, index, {}}},
                          {starred ? "Starred" : "Star it", {LibraryAction::Kind::StarLayout, index, key}},
                          folder, key);
}

}  // namespace vd::app
