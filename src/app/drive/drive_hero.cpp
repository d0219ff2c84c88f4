// Vector arithmetic on the toolkit's points.
#define IMGUI_DEFINE_MATH_OPERATORS

#include "app/drive/drive_hero.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "app/app.h"
#include "app/cards/content_marks.h"
#include "art/art_paths.h"
#include "art/thumbs.h"
#include "base/text.h"
#include "kit/card.h"
#include "kit/marks.h"
#include "kit/motion.h"
#include "kit/text.h"
#include "kit/theme.h"
#include "kit/widget.h"

namespace vd::app {

using kit::Colour;
using kit::Family;
using kit::Slot;

// The order matters: draw_drive_hero stops at the first pill that does not fit, so the later ones
// are the first to go. A car with 660 power, weight 1320, class " gt3 " and year 2015 gives "660
// HP", "1320 KG", "GT3", "2015".
std::vector<std::string> hero_pills(const ac::CarEntry& car) {
    std::vector<std::string> candidates;
    if (car.power > 0) candidates.push_back(fmt::format("{:.0f} HP", car.power));
    candidates.push_back(fmt::format("{:.0f} KG", car.weight));
    candidates.push_back(to_upper(trim(car.car_class)));
    if (car.year) candidates.push_back(std::to_string(*car.year));
    // Drops the class when it is blank; it is added above without a check.
    std::erase_if(candidates, [](const std::string& text) { return trim(text).empty(); });
    return candidates;
}

// Tries the name sizes from large to small, on up to two lines, and takes the first that leaves
// room for the pills under it. Only measures; the caller adds its own origin to the tops.
HeroText hero_text(std::string_view name, float width, float height, bool livery_strip) {
    static constexpr std::array<float, 4> k_sizes = {35.84f, 30.0f, 25.0f, 21.0f};
    HeroText text;
    text.name_top = 44;
    // The strip's cells start 62 above the hero's bottom; the pills keep 8 clear of them.
    text.pills_bottom = height - (livery_strip ? 62.0f + 8.0f : 18.0f);
    const float name_width = 0.5f * width;
    // Fills in the result for one size and says whether the pills fit, so after a success the text
    // is ready to return.
    const auto place = [&](float size, std::size_t most_lines) {
        const kit::TextStyle style{Family::Display, size};
        text.name_size = size;
        text.name_lines = kit::wrapped_lines(name, style, name_width, most_lines);
        const float line = kit::text_size("Ag", style).y;
        text.pills_top =
            text.name_top + line * static_cast<float>(std::max<std::size_t>(text.name_lines.size(), 1)) + 12;
        return text.pills_top + k_hero_pill_height <= text.pills_bottom;
    };
    for (const float size : k_sizes) {
        if (place(size, 2)) return text;
    }
    // The last resort is the smallest size on one line. Its answer is not looked at, as there is
    // nothing smaller to try.
    place(k_sizes.back(), 1);
    return text;
}

// Counts the cells whose right edge stays within 62% of the width: a hero 1000 wide gives them up
// to 620, starting at 26. No liveries or a very narrow hero give 0.
std::size_t livery_strip_fit(std::size_t count, float width) {
    std::size_t fit = 0;
    while (fit < count &&
           26 + static_cast<float>(fit) * k_livery_cell_step + k_livery_cell_width <= 0.62f * width) {
        ++fit;
    }
    return fit;
}

std::string drive_hero_label(std::string_view livery_name) {
    return kit::shown_text(livery_name);
}

// Changes the index and the session's skin together, so the picture shown and the car that is
// driven stay the same. An index past the end changes nothing.
void choose_livery(App& app, std::size_t index) {
    ChosenCarLiveries& liveries = app.drive_page.liveries;
    if (index >= liveries.liveries.size()) return;
    liveries.index = index;
    app.session.skin = liveries.liveries[index].id;
}

namespace {

// Draws one cell for each livery that fits and handles the clicks on them. Those beyond the fit
// get no cell, so a chosen one among them is not marked here.
void draw_livery_strip(App& app, ImDrawList& painter, const ImRect& rect, const ac::CarEntry& car) {
    const ChosenCarLiveries& liveries = app.drive_page.liveries;
    if (liveries.liveries.size() < 2) return;
    const std::size_t fit = livery_strip_fit(liveries.liveries.size(), rect.GetWidth());
    std::optional<std::size_t> clicked;
    for (std::size_t i = 0; i < fit; ++i) {
        const float left = rect.Min.x + 26 + static_cast<float>(i) * k_livery_cell_step;
        const ImRect cell{{left, rect.Max.y - 62}, {left + k_livery_cell_width, rect.Max.y - 18}};
        // The car's id is part of the cell's id, so the hover state of one car's cell does not
        // carry over to the same cell of the next car.
        ImGui::PushID(car.id.c_str());
        ImGui::PushID(static_cast<int>(i));
        const ImGuiID id = ImGui::GetID("livery");
        ImGui::PopID();
        ImGui::PopID();
        const kit::Response r = kit::interact(id, cell, kit::Sense::Click);
        const bool chosen = i == liveries.index;
        // The chosen cell counts as hovered, so it stays at full strength: the picture goes from
        // 0.6 at rest to 1.0.
        const float hv =
            kit::animate_amount(kit::purpose_id(id, kit::Purpose::Hover), r.hovered || chosen, 0.14f);
        kit::fill_rect(painter, cell, 4, kit::theme_colour(Slot::background));
        // Leaves 2 points free all round, just the thickness of the chosen cell's border.
        const ImRect inner{cell.Min + ImVec2(2, 2), cell.Max - ImVec2(2, 2)};
        std::optional<art::Texture> texture;
        // There can be fewer previews than liveries, and a livery may have none, so both are
        // checked before the picture is asked for.
        if (app.thumbnails && i < liveries.previews.size() && liveries.previews[i])
            texture = app.thumbnails->texture_for(*liveries.previews[i], art::ThumbSize::Thumb);
        if (texture) {
            art::paint_cover(painter, *texture, inner.Min, inner.Max, art::picture_tint(0.6f + 0.4f * hv));
        } else {
            // A livery without a picture is told apart by a tint of its own name.
            kit::paint_placeholder_tint(painter, inner, liveries.liveries[i].id, 0.6f + 0.4f * hv, 3);
        }
        if (chosen) {
            kit::stroke_inside(painter, cell, 4, 2, kit::theme_colour(Slot::accent_warm));
        } else {
            Colour line = kit::scaled(kit::theme_colour(Slot::line), 0.8f);
            // 204 is 0.8 of 255, the same share as the scale above.
            line.a = 204;
            kit::stroke_inside(painter, cell, 4, 1, line);
        }
        if (const auto& number = liveries.liveries[i].number) {
            const kit::TextStyle style{Family::Proportional, 10.0f};
            const std::string text = kit::shown_text(*number);
            const ImVec2 size = kit::text_size(text, style);
            kit::paint_text(painter, {cell.Max.x - 5 - size.x, cell.Max.y - 3 - size.y}, text, style,
                            texture ? kit::k_white : kit::theme_colour(Slot::text));
        }
        if (r.hovered) {
            kit::show_pointing_hand();
            // The name goes through "%s", so a percent sign in it is not read as a format.
            ImGui::SetTooltip("%s", drive_hero_label(liveries.liveries[i].name).c_str());
        }
        if (r.clicked) clicked = i;
    }
    // Applied after the loop, so all cells of this frame are drawn with the same chosen index.
    if (clicked) choose_livery(app, *clicked);
}

}  // namespace

// Paints from back to front: picture, solid side, fade, bottom shade, then the texts, pills and
// livery strip. The order is what keeps the texts readable over the picture. A livery clicked in
// the strip shows from the next frame on.
void draw_drive_hero(App& app, const ImRect& rect, std::span<const ac::CarEntry> cars,
                     std::span<const std::optional<std::string>> car_previews,
                     const std::optional<std::string>& game_folder, std::string_view folder_note) {
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    kit::paint_card_surface(painter, rect, 0.0f);
    // With no car chosen, or an index past a list that has become shorter, only the bare card is
    // left.
    if (!app.chosen_car || *app.chosen_car >= cars.size()) return;
    const ac::CarEntry& car = cars[*app.chosen_car];
    const ChosenCarLiveries& liveries = app.drive_page.liveries;
    const float w = rect.GetWidth();
    const float h = rect.GetHeight();
    const float x0 = rect.Min.x;
    const float y0 = rect.Min.y;

    // A new car or livery starts the entrance again. The separator keeps the keys apart: car "a1"
    // with livery 2 and car "a" with livery 12 would otherwise both give "a12".
    const float a = motion::appear_for_texts(ImGui::GetID("drive-hero"),
                                             car.id + "\x1f" + std::to_string(liveries.index), 0.0f);
    // The texts start 10 points low and rise into place as a goes to 1.
    const float o = 10 * (1 - a);

    // The moving picture can reach past the hero, so all drawing is clipped to it. There must be
    // no return before the matching pop at the end.
    painter.PushClipRect(rect.Min, rect.Max, true);
    std::optional<std::string> picture;
    // The liveries may still belong to the car chosen before; then, or without a preview for this
    // livery, the car's own preview is used.
    if (liveries.car_id == car.id && liveries.index < liveries.previews.size() &&
        liveries.previews[liveries.index]) {
        picture = liveries.previews[liveries.index];
    } else if (*app.chosen_car < car_previews.size()) {
        picture = car_previews[*app.chosen_car];
    }
    // The picture starts under the solid side, so neither its edge nor its entrance shows as a line.
    const auto texture = picture && app.thumbnails
                             ? app.thumbnails->texture_for(*picture, art::ThumbSize::Full)
                             : std::nullopt;
    if (texture) {
        // In a hero 1000 wide the picture starts at 200, or 230 at the start of its entrance, and
        // the solid side covers it up to 300. Calm mode turns the slow drift off.
        ImRect art_area = motion::drift_rect({{x0 + 0.2f * w, y0}, rect.Max}, !app.kept.calm);
        art_area.Translate({30 * (1 - a), 0});
        art::paint_cover(painter, *texture, art_area.Min, art_area.Max, art::picture_tint(a));
    } else {
        const kit::PlaceholderArt placeholder = car_placeholder(car);
        kit::paint_placeholder_tint(painter, rect, placeholder.tint_key, a, kit::card_look(0).radius);
        // The mark stays right of the fade's middle and 70 above the bottom, clear of the row
        // where the liveries stand.
        kit::paint_placeholder_mark(painter, {{x0 + 0.62f * w, y0}, {rect.Max.x, rect.Max.y - 70}},
                                    placeholder, a);
    }
    // Opaque, so the picture's left edge under it never shows.
    const Colour side = kit::surface_colour();
    const float solid_end = x0 + 0.3f * w;
    painter.AddRectFilled(rect.Min, {solid_end, rect.Max.y}, kit::paint_colour(side),
                          kit::card_look(0).radius, ImDrawFlags_RoundCornersLeft);
    // The fade starts a point inside the solid side: the solid's soft right edge would let a line of the
    // picture through.
    kit::paint_horizontal_gradient(painter, {{solid_end - 1, y0}, {x0 + 0.64f * w, rect.Max.y}}, side,
                                   kit::k_transparent);
    Colour shade = kit::scaled(kit::theme_colour(Slot::background), 0.6f);
    shade.a = 153;
    // Darkens the lowest 30%, from 210 down in a hero 300 high, behind the strip.
    kit::paint_vertical_gradient(painter, {{x0, rect.Max.y - 0.3f * h}, rect.Max}, kit::k_transparent, shade);

    float brand_x = x0 + 26;
    if (game_folder && app.thumbnails) {
        if (auto badge = app.thumbnails->texture_for(art::car_badge_path(*game_folder, car.id),
                                                     art::ThumbSize::Thumb)) {
            const ImVec2 min{x0 + 26, y0 + 30 + o - 11};
            painter.AddImage(badge->id, min, min + ImVec2(22, 22), {0, 0}, {1, 1}, art::picture_tint(a));
            // The badge starts at 26 and is 22 wide; 8 more points of gap give 56. Without a badge
            // the brand itself starts at 26.
            brand_x = x0 + 56;
        }
    }
    const kit::TextStyle brand_style{Family::Proportional, 12.0f};
    const std::string brand = kit::shown_text(to_upper(car.brand));
    kit::paint_text(painter, {brand_x, y0 + 30 + o - kit::text_size(brand, brand_style).y * 0.5f}, brand,
                    brand_style, kit::scaled(kit::theme_colour(Slot::accent), a));
    if (!folder_note.empty()) {
        // Another car has this one's name: its folder, dimmed, tells them apart.
        const std::string note = kit::shown_text(folder_note);
        const float note_x = brand_x + kit::text_size(brand, brand_style).x + 10;
        // The note is cut to end at 60% of the hero. A long brand could leave no width or a
        // negative one, so at least 1 is passed.
        kit::paint_text(painter, {note_x, y0 + 30 + o - kit::text_size(note, brand_style).y * 0.5f},
                        kit::fitted_text(note, brand_style, std::max(x0 + 0.6f * w - note_x, 1.0f)),
                        brand_style, kit::scaled(kit::theme_colour(Slot::text), 0.5f * a));
    }
    // Repeats the conditions under which draw_livery_strip draws anything. They must agree, or the
    // pills would keep clear of an absent strip or run into a present one.
    const bool strip = liveries.car_id == car.id && livery_strip_fit(liveries.liveries.size(), w) > 0 &&
                       liveries.liveries.size() >= 2;
    const HeroText text = hero_text(kit::shown_text(car.name), w, h, strip);
    const kit::TextStyle name_style{Family::Display, text.name_size};
    float line_top = y0 + text.name_top + o;
    for (const std::string& line : text.name_lines) {
        kit::paint_text(painter, {x0 + 26, line_top}, line, name_style,
                        kit::scaled(kit::theme_colour(Slot::text), a));
        // Steps by the same "Ag" height that hero_text measured with; another step would no longer
        // match pills_top.
        line_top += kit::text_size("Ag", name_style).y;
    }

    // The pills stand on one row inside the hero: one that would pass its right edge is left out.
    const kit::TextStyle pill_style{Family::Proportional, 12.0f};
    float x = x0 + 26;
    const float top = y0 + text.pills_top + o;
    for (const std::string& pill : hero_pills(car)) {
        const ImVec2 size = kit::text_size(pill, pill_style);
        const ImRect box{{x, top}, {x + size.x + 18, top + k_hero_pill_height}};
        // Ends the row instead of skipping one pill, so a shorter pill further on does not take
        // the place of a more important one.
        if (box.Max.x > rect.Max.x - 16) break;
        kit::fill_rect(painter, box, 6, kit::scaled(kit::k_white, 14.0f / 255 * a));
        kit::stroke_inside(painter, box, 6, 1, kit::scaled(kit::k_white, 40.0f / 255 * a));
        kit::paint_text(painter, box.GetCenter() - size * 0.5f, pill, pill_style,
                        kit::scaled(kit::theme_colour(Slot::text), a));
        x = box.Max.x + 8;
    }
    if (liveries.car_id == car.id) draw_livery_strip(app, painter, rect, car);
    painter.PopClipRect();
}

}  // namespace vd::app
