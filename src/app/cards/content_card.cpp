// Vector arithmetic on the toolkit's points.
#define IMGUI_DEFINE_MATH_OPERATORS

#include "app/cards/content_card.h"

#include <algorithm>
#include <cmath>

#include "app/cards/content_marks.h"
#include "art/thumbs.h"
#include "kit/card.h"
#include "kit/marks.h"
#include "kit/motion.h"
#include "kit/text.h"
#include "kit/text_block.h"
#include "kit/theme.h"
#include "kit/widget.h"

namespace vd::app {

using kit::Colour;
using kit::Slot;

// The drawing and the click test both take the centre from here, so the painted star and the place
// that answers to it stay together. A card from (100, 100) to (300, 260) has its star at (280,
// 120).
ImVec2 card_star_centre(const ImRect& card) {
    return {card.Max.x - 20, card.Min.y + 20};
}

// The reach is a circle and its edge is outside: 10 across and 10 down is 14.1 away and misses. No
// pointer is never near.
bool near_card_star(const ImRect& card, std::optional<ImVec2> pointer) {
    if (!pointer) return false;
    const ImVec2 d = *pointer - card_star_centre(card);
    return std::sqrt(d.x * d.x + d.y * d.y) < k_star_reach;
}

CardClick card_click_at(const ImRect& card, std::optional<ImVec2> pointer) {
    return near_card_star(card, pointer) ? CardClick::Star : CardClick::Card;
}

namespace {

// No cache, no path and no texture from the cache all come out as nullopt, so the caller falls
// back to the placeholder in the same way for each.
std::optional<art::Texture> ready(art::TextureCache* textures, const std::optional<std::string>& path) {
    if (!textures || !path) return std::nullopt;
    return textures->texture_for(*path, art::ThumbSize::Thumb);
}

// ImGui marks a missing mouse with an invalid position, which must not enter the distance to the
// star.
std::optional<ImVec2> pointer_position() {
    const ImVec2 p = ImGui::GetIO().MousePos;
    if (!ImGui::IsMousePosValid(&p)) return std::nullopt;
    return p;
}

}  // namespace

std::optional<CardClick> draw_content_card(art::TextureCache* textures, const ImRect& rect, ImGuiID id,
                                           const ContentCard& card) {
    const float a = motion::appear(id, std::min(card.delay, k_card_delay_cap));
    // The card rises 14 points into place as `a` goes to 1. The moved rectangle is also the one
    // that takes the click, so pointer and picture agree during the entrance.
    const ImRect c{rect.Min + ImVec2(0, (1 - a) * 14), rect.Max + ImVec2(0, (1 - a) * 14)};
    const kit::Response r = kit::interact(id, c, kit::Sense::Click);
    const float s = kit::animate_amount(kit::purpose_id(id, kit::Purpose::Selection), card.selected, 0.14f);
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    const float h = kit::animated_card_surface(painter, c, r.hovered, id).hover;

    // The hovered picture grows past the card's sides, and this clip cuts it off one point inside
    // the border.
    painter.PushClipRect(c.Min + ImVec2(1, 1), c.Max - ImVec2(1, 1), true);
    const ImRect band{c.Min, {c.Max.x, c.Max.y - k_card_text_height}};
    painter.AddRectFilled(band.Min, band.Max, kit::paint_colour(kit::theme_colour(Slot::background)), 12,
                          ImDrawFlags_RoundCornersTop);
    // An outline with points wins over `art`, whose texture is then not even asked for.
    const bool has_outline = card.outline && !card.outline->points.empty();
    const auto art = has_outline ? std::nullopt : ready(textures, card.art);
    if (auto picture = ready(textures, card.picture)) {
        // The picture grows by up to 6 points on each side with the hover, and brightens from 0.82
        // to 1 with the hover or the selection, whichever is further along.
        const ImRect grown{band.Min - ImVec2(6 * h, 6 * h), band.Max + ImVec2(6 * h, 6 * h)};
        art::paint_cover(painter, *picture, grown.Min, grown.Max,
                         art::picture_tint((0.82f + 0.18f * std::max(h, s)) * a));
    } else {
        kit::PlaceholderArt placeholder = card.placeholder;
        // The initials would show through the outline or art painted over them, so only the tint
        // stays.
        if (has_outline || art) placeholder.initials.clear();
        kit::paint_placeholder(painter, band, placeholder, a, 12, ImDrawFlags_RoundCornersTop);
    }
    if (has_outline) {
        const ImRect inner{band.Min + ImVec2(16, 16), band.Max - ImVec2(16, 16)};
        const kit::OpacityScope fade(a);
        paint_track_line(painter, inner, *card.outline, a, 0.0f);
    } else if (art) {
        const ImRect inner{band.Min + ImVec2(14, 14), band.Max - ImVec2(14, 14)};
        const float tw = static_cast<float>(art->width);
        const float th = static_cast<float>(art->height);
        // A texture without a size would make the scale below divide by zero.
        if (tw > 0 && th > 0) {
            // The smaller ratio lets the whole picture fit with its proportions kept: 200 x 100 in
            // a 172 x 76 box gives min(0.86, 0.76), so it is drawn 152 x 76.
            const float scale = std::min(inner.GetWidth() / tw, inner.GetHeight() / th);
            const ImVec2 size{tw * scale, th * scale};
            const ImVec2 at = inner.GetCenter() - size * 0.5f;
            painter.AddImage(art->id, at, at + size, {0, 0}, {1, 1}, art::picture_tint(a));
        }
    }
    if (auto badge = ready(textures, card.badge)) {
        const ImVec2 centre = c.Min + ImVec2(22, 22);
        painter.AddCircleFilled(centre, 15, IM_COL32(0, 0, 0, 120));
        painter.AddImage(badge->id, centre - ImVec2(10, 10), centre + ImVec2(10, 10), {0, 0}, {1, 1},
                         art::picture_tint(a));
    }
    // Painted after the picture, so the lowest 30 points of the band darken towards the text area.
    Colour fade_to = kit::scaled(kit::surface_colour(), 0.86f);
    fade_to.a = 219;
    kit::paint_vertical_gradient(painter, {{band.Min.x, band.Max.y - 30}, band.Max}, kit::k_transparent,
                                 fade_to);

    const Colour text = kit::scaled(kit::theme_colour(Slot::text), a);
    kit::paint_text_with_note(painter, c.Min.x + 14, band.Max.y + 20, kit::shown_text(card.title),
                              kit::shown_text(card.title_note), 15.0f, text, c.GetWidth() - 28);
    kit::paint_wrapped_text(painter, c.Min.x + 14, band.Max.y + 40, kit::shown_text(card.subtitle), 12.0f,
                            kit::scaled(kit::theme_colour(Slot::accent), 0.85f * a), c.GetWidth() - 28);
    // The selection frame and the star come after this, so the clip does not trim the frame at the
    // card's edge.
    painter.PopClipRect();

    if (s > 0) {
        painter.AddRect(c.Min, c.Max, kit::paint_colour(kit::scaled(kit::theme_colour(Slot::accent_warm), s)),
                        12, 0, 2.0f);
    }
    const std::optional<ImVec2> pointer = pointer_position();
    const bool near = near_card_star(c, pointer);
    // A star that is not set shows only while the hover amount is above 0.01, so it lingers as the
    // hover fades out.
    if (card.starred || h > 0.01f) {
        const ImVec2 star = card_star_centre(c);
        painter.AddCircleFilled(star, 13, IM_COL32(0, 0, 0, 140));
        kit::paint_star(painter, star, near ? 8.5f : 7.5f, card.starred, IM_COL32(255, 255, 255, 190));
    }
    if (r.hovered) kit::show_pointing_hand();
    if (!r.clicked) return std::nullopt;
    // This goes by the pointer alone, not by whether the star was painted.
    return card_click_at(c, pointer);
}

}  // namespace vd::app
