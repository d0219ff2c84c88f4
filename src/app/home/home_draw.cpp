// Vector arithmetic on the toolkit's points.
#define IMGUI_DEFINE_MATH_OPERATORS

#include <algorithm>
#include <array>
#include <cmath>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/home/home_page.h"
#include "art/thumbs.h"
#include "kit/button.h"
#include "kit/card.h"
#include "kit/icons.h"
#include "kit/marks.h"
#include "kit/motion.h"
#include "kit/text.h"
#include "kit/text_block.h"
#include "kit/theme.h"
#include "kit/widget.h"

namespace vd::app {

namespace {

using kit::Colour;
using kit::Family;
using kit::Slot;

// Shorthand for a theme colour at a given strength. Callers pass their appear or hover value in
// the opacity, so colours fade with the motion.
Colour at(Slot slot, float opacity) {
    return kit::scaled(kit::theme_colour(slot), opacity);
}

// `v` is the tile's appear value and multiplies each tone's own strength: Quiet at v 0.5 gives
// 0.3. Dim shares the final return with any value outside the enum.
Colour tone_colour(LineTone tone, float v) {
    switch (tone) {
        case LineTone::Quiet:
            return at(Slot::text, 0.6f * v);
        case LineTone::Faint:
            return at(Slot::text, 0.5f * v);
        case LineTone::Text:
            return at(Slot::text, v);
        case LineTone::Accent:
            return at(Slot::accent, v);
        case LineTone::Warm:
            return at(Slot::accent_warm, v);
        case LineTone::Good:
            return at(Slot::good, v);
        case LineTone::Dim:
            break;
    }
    return at(Slot::text, 0.55f * v);
}

// A slanted band of light crosses the hero once every 7 seconds, during the first 35% of the cycle
// (2.45 s), and nothing is drawn for the rest. The place follows from the clock alone, so no state
// is kept between frames.
void paint_glint(ImDrawList& painter, const ImRect& hero) {
    const double now = ImGui::GetTime();
    const double t = now / 7 - std::floor(now / 7);
    if (t >= 0.35) return;
    const float u = static_cast<float>(t / 0.35);
    // Rises from 0 to 0.07 at the middle of the crossing and falls back to 0, so the band neither
    // pops in nor out. At 1.225 s u is 0.5, the strength is 0.07 and the centre stands at 72.5% of
    // the width.
    const float a = (1 - std::abs(2 * u - 1)) * 0.07f;
    const float w = hero.GetWidth();
    const float c = hero.Min.x + (0.35f + 0.75f * u) * w;
    const float half = 0.12f * w;
    // The top edge is pushed right by 45% of the height, which gives the slant.
    const float k = 0.45f * hero.GetHeight();
    const ImU32 clear = IM_COL32(0, 0, 0, 0);
    const ImU32 light = art::picture_tint(a);
    const ImVec2 b0{c - half, hero.Max.y}, b1{c, hero.Max.y}, b2{c + half, hero.Max.y};
    const ImVec2 t0{c - half + k, hero.Min.y}, t1{c + k, hero.Min.y}, t2{c + half + k, hero.Min.y};
    // The draw list samples the font texture, so pointing every vertex at its white pixel leaves
    // the plain vertex colour.
    const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
    // Reserves 12 indices and 6 vertices; the writes below must come to exactly these counts, or
    // the draw list's buffers are left inconsistent.
    painter.PrimReserve(12, 6);
    const auto vertex = [&](ImVec2 p, ImU32 col) { painter.PrimWriteVtx(p, uv, col); };
    // Taken after the reserve, which can restart the index count in a new command, and before the
    // first vertex, since each write advances it.
    const auto base = static_cast<ImDrawIdx>(painter._VtxCurrentIdx);
    vertex(b0, clear);
    vertex(b1, light);
    vertex(b2, clear);
    vertex(t0, clear);
    vertex(t1, light);
    vertex(t2, clear);
    // Four triangles form two quads that share the middle edge 1-4. The outer edges are clear and
    // the middle is lit, so the colour blends out to both sides.
    for (const int i : {0, 1, 3, 1, 4, 3, 1, 2, 4, 2, 5, 4})
        painter.PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
}

// Paints back to front: card, picture or placeholder, fades, glint, words, best lap, and last the
// real buttons. Returns the action of the button clicked in this frame, or None.
HomeActionKind draw_hero(art::TextureCache* thumbnails, const HomeView& view, const ImRect& hero) {
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    // The appear value is tied to the last drive's caption. With no drive a lone control character
    // stands in, which no ordinary caption equals.
    const float e =
        motion::appear_for_texts(ImGui::GetID("home-hero"), view.last_drive.value_or("\x1f"), 0.0f);
    const float d = (1 - e) * 14;
    const float L = hero.Min.x, T = hero.Min.y, R = hero.Max.x, B = hero.Max.y, W = hero.GetWidth();
    kit::paint_card_surface(painter, hero, 0.0f);
    // Inset by one point so the picture leaves the card's edge visible. The matching pop comes
    // before the buttons, so nothing in between may return early.
    painter.PushClipRect(hero.Min + ImVec2(1, 1), hero.Max - ImVec2(1, 1), true);
    // A hero 300 high gives 0.13 * 300 = 39, times 1.12 = 43.68. The clamp holds the result
    // between 31.36 and 51.52.
    const float headline_size = 1.12f * std::clamp(0.13f * hero.GetHeight(), 28.0f, 46.0f);
    const std::string headline = kit::shown_text(home_headline(view));
    const kit::TextStyle headline_style{Family::Display, headline_size};
    // Measured with the same wrap width that the headline is painted with, because the subline is
    // placed under the measured height.
    const ImVec2 headline_box = kit::text_size(headline, headline_style, 0.55f * W);
    const std::string subline = kit::shown_text(home_subline(view));
    const kit::TextStyle subline_style{Family::Proportional, 15};
    const float headline_width = headline_box.x;
    const float subline_width = kit::text_size(subline, subline_style).x;
    // Empty when there is no picture path, no cache or no texture from the cache; the placeholder
    // then takes its turn if the view has one.
    const auto texture = view.hero_art && thumbnails
                             ? thumbnails->texture_for(*view.hero_art, art::ThumbSize::Full)
                             : std::nullopt;
    if (texture) {
        ImRect picture = motion::drift_rect({{L + 0.22f * W, T}, {R, B}}, view.ambient);
        picture.Translate({(1 - e) * 24, 0});
        art::paint_cover(painter, *texture, picture.Min, picture.Max, art::picture_tint(0.92f * e));
    } else if (view.hero_placeholder) {
        kit::paint_placeholder_tint(painter, {{L + 0.3f * W, T}, {R, B}}, view.hero_placeholder->tint_key, e);
        // The mark keeps clear of the words, which in a narrow window reach past the fade.
        const float words_right = L + 34 + std::max(headline_width, subline_width) + 24;
        // With W 1000 and words 400 wide, they end at 458 and the mark starts at 620. With W 600
        // and words 330 wide, the end at 388 passes 372 and wins.
        kit::paint_placeholder_mark(painter, {{std::max(L + 0.62f * W, words_right), T}, {R, B}},
                                    *view.hero_placeholder, e);
    }
    const ImU32 surface = kit::paint_colour(kit::surface_colour());
    // Drawn over the picture, whose left edge starts nearer at 22%, to give the words a plain
    // ground. The gradient takes over where this ends and is fully clear at 62% of the width.
    painter.AddRectFilled({L, T}, {L + 0.3f * W + 2, B}, surface);
    kit::paint_horizontal_gradient(painter, {{L + 0.3f * W + 2, T}, {L + 0.62f * W, B}},
                                   kit::surface_colour(), kit::k_transparent);
    kit::paint_vertical_gradient(painter, {{L, B - 0.35f * hero.GetHeight()}, {R, B}}, kit::k_transparent,
                                 at(Slot::background, 0.85f));
    // Needs both the ambient setting and full motion; either one alone keeps the hero still.
    if (view.ambient && kit::current_looks().motion == Motion::Full) paint_glint(painter, hero);

    kit::paint_text_left_centred(painter, {L + 34, T + 40 + d}, home_kicker(view), {Family::Proportional, 12},
                                 at(Slot::accent, e));
    kit::paint_text(painter, {L + 34, T + 62 + d}, headline, headline_style, at(Slot::text, e), 0.55f * W);
    kit::paint_text(painter, {L + 34, T + 62 + d + headline_box.y + 8}, subline, subline_style,
                    at(Slot::accent, e));

    if (view.best_lap) {
        const ImRect box{{R - 216, T + 24 + d}, {R - 16, T + 92 + d}};
        kit::fill_rect(painter, box, kit::corner_radius(8, 12),
                       kit::scaled(kit::surface_colour(), 0.82f * e));
        kit::paint_text_right_centred(painter, {R - 30, T + 40 + d}, "YOUR BEST HERE",
                                      {Family::Monospace, 11}, at(Slot::accent_warm, e));
        kit::paint_text_right_centred(painter, {R - 30, T + 70 + d}, *view.best_lap, {Family::Monospace, 30},
                                      at(Slot::text, e));
    }
    painter.PopClipRect();

    HomeActionKind pressed = HomeActionKind::None;
    ImGui::SetCursorScreenPos({L + 34, B - 84});
    // Declared after the painting, which has already multiplied in `e`, so just the buttons are
    // faded by it. The clamp keeps the opacity within 0 to 1.
    const kit::OpacityScope fade(std::clamp(e, 0.0f, 1.0f));
    bool first = true;
    for (const HomeButton& button : home_buttons(view)) {
        // Skipped for the first button, since SameLine would move it next to the item before and
        // undo the cursor position set above.
        if (!first) ImGui::SameLine(0, 12);
        first = false;
        const kit::Response r = button.accent ? kit::accent_button(button.label, button.width, 50, false)
                                              : kit::secondary_button(button.label, button.width, 50);
        if (r.clicked) pressed = button.action;
    }
    return pressed;
}

// The label is also the source of the tile's ImGui id, so labels must differ from one another.
struct Tile {
    const char* label;
    kit::IconKind icon;
    HomeActionKind action;
};

bool draw_tile(const Tile& tile, std::size_t i, const ImRect& place, const std::vector<TileLine>& lines) {
    const ImGuiID id = ImGui::GetID(tile.label);
    // Tiles come in one after another, with delays of 0.08, 0.14 and 0.20 for indexes 0 to 2.
    const float v = motion::appear(id, 0.08f + 0.06f * static_cast<float>(i));
    const ImRect rect{place.Min + ImVec2(0, (1 - v) * 14), place.Max + ImVec2(0, (1 - v) * 14)};
    // Uses the shifted rectangle, so the clickable area is where the tile is drawn during its
    // entrance. It also runs before the surface, which needs the hover result.
    const kit::Response r = kit::interact(id, rect, kit::Sense::Click);
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    const float h = kit::animated_card_surface(painter, rect, r.hovered, id).hover;
    const float x = rect.Min.x, y = rect.Min.y, w = rect.GetWidth();
    kit::draw_icon(painter, tile.icon, {{x + 16, y + 16}, {x + 32, y + 32}}, at(Slot::accent, v));
    kit::paint_small_heading(painter, {x + 40, y + 18}, tile.label);
    for (const TileLine& line : lines) {
        kit::paint_wrapped_text(painter, x + 16, y + line.y, line.text, line.size, tone_colour(line.tone, v),
                                w - 32);
    }
    // The arrow fades in with the hover and slides 6 points to the right, ending 18 points from
    // the tile's edge.
    if (h > 0.01f) {
        const float cx = x + w - 18 - 6 * (1 - h);
        const float cy = y + 24;
        const ImVec2 points[] = {{cx - 5, cy - 5}, {cx, cy}, {cx - 5, cy + 5}};
        painter.AddPolyline(points, 3, kit::paint_colour(at(Slot::accent, h)), ImDrawFlags_None, 1.8f);
    }
    if (r.hovered) kit::show_pointing_hand();
    return r.clicked;
}

// Draws the cards in one row, in the order of the view. Returns the clicked car's index in the
// catalogue, not its place in the row, or nothing without a click.
std::optional<std::size_t> draw_your_cars(art::TextureCache* thumbnails, const HomeView& view, float left,
                                          float top, float card_width, float card_height) {
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    std::optional<std::size_t> picked;
    for (std::size_t i = 0; i < view.your_cars.size(); ++i) {
        const CarCard& car = view.your_cars[i];
        // The position goes into the id so that two cars with the same name keep separate hover
        // and motion state. The scope can close at once because the id is already computed.
        ImGui::PushID(static_cast<int>(i));
        const ImGuiID id = ImGui::GetID(car.name.c_str());
        ImGui::PopID();
        const float v = motion::appear(id, 0.25f + 0.05f * static_cast<float>(i));
        const float x = left + static_cast<float>(i) * (card_width + 12);
        const float y = top + (1 - v) * 16;
        const ImRect rect{{x, y}, {x + card_width, y + card_height}};
        const kit::Response r = kit::interact(id, rect, kit::Sense::Click);
        const float h = kit::animated_card_surface(painter, rect, r.hovered, id).hover;
        const auto texture = car.preview && thumbnails
                                 ? thumbnails->texture_for(*car.preview, art::ThumbSize::Thumb)
                                 : std::nullopt;
        // Leaves the bottom 47 points of the card for the name and the caption.
        const ImRect band{{x + 1, y + 1}, {x + card_width - 1, y + card_height - 47}};
        if (texture) {
            painter.PushClipRect(band.Min, band.Max, true);
            // Grows by up to 6 points on each side under the pointer. The clip to the band turns
            // this into a slight zoom that never covers the text.
            const ImRect picture{{x - 6 * h, y - 6 * h},
                                 {x + card_width + 6 * h, y + card_height - 46 + 6 * h}};
            art::paint_cover(painter, *texture, picture.Min, picture.Max, art::picture_tint(v));
            painter.PopClipRect();
        } else {
            kit::paint_placeholder(painter, band, car.placeholder, v, kit::card_look(0).radius,
                                   ImDrawFlags_RoundCornersTop);
        }
        kit::paint_text_with_note(painter, x + 12, y + card_height - 30, kit::shown_text(car.name),
                                  kit::shown_text(car.folder), 14, at(Slot::text, v), card_width - 24);
        kit::paint_wrapped_text(painter, x + 12, y + card_height - 13, kit::shown_text(car.caption), 12,
                                at(Slot::accent, v), card_width - 24);
        if (r.hovered) kit::show_pointing_hand();
        if (r.clicked) picked = car.car_index;
    }
    return picked;
}

}  // namespace

HomeAction draw_home_page(art::TextureCache* thumbnails, const HomeView& view) {
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const float L = origin.x, T = origin.y, W = avail.x;
    // Sizes the hero and the cards together from the space available; the fixed offsets below B
    // have to agree with that calculation.
    const HomeLayout layout = home_layout(W, avail.y, !view.your_cars.empty());
    const float B = T + layout.hero_height;

    HomeAction action;
    ImGui::PushID("home");
    if (const HomeActionKind kind = draw_hero(thumbnails, view, {{L, T}, {L + W, B}});
        kind != HomeActionKind::None) {
        action.kind = kind;
    }

    static constexpr std::array<Tile, 3> k_tiles = {
        {{"Online now", kit::IconKind::Globe, HomeActionKind::OpenOnline},
         {"Garage", kit::IconKind::Wrench, HomeActionKind::OpenGarage},
         {"Your engineer", kit::IconKind::Pulse, HomeActionKind::Engineer}}};
    // Matched to k_tiles by index, so both lists must keep the same order.
    const std::vector<TileLine> lines[] = {online_tile_lines(view), garage_tile_lines(view),
                                           engineer_tile_lines(view)};
    // Three tiles and two gaps of 12 fill the width: 1224 gives tiles of 400.
    const float tile_width = (W - 24) / 3;
    for (std::size_t i = 0; i < k_tiles.size(); ++i) {
        const float x = L + static_cast<float>(i) * (tile_width + 12);
        if (draw_tile(k_tiles[i], i, {{x, B + 16}, {x + tile_width, B + 152}}, lines[i]))
            action.kind = k_tiles[i].action;
    }

    if (!view.your_cars.empty()) {
        kit::paint_small_heading(*ImGui::GetWindowDrawList(), {L + 2, B + 174}, "Your cars");
        // The cards start 196 below the hero, the same figure home_layout subtracts when it shares
        // out the height. Change both together.
        if (auto picked =
                draw_your_cars(thumbnails, view, L, B + 196, layout.card_width, layout.card_height)) {
            action = {HomeActionKind::PickCar, *picked};
        }
    }
    ImGui::PopID();
    // Drawing at absolute places has moved the cursor about. Going back and claiming the whole
    // area with one item tells the window how much space the page took.
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy(avail);
    return action;
}

}  // namespace vd::app
