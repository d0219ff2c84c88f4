// Vector arithmetic on the toolkit's points.
#define IMGUI_DEFINE_MATH_OPERATORS

#include "kit/card.h"

#include <algorithm>
#include <cmath>

#include "kit/theme.h"

namespace vd::kit {

namespace {

// Clamping first keeps the result within the given range, and dropping the fraction makes sizes
// move in whole steps: at hover 0.5 a drop of 4.5 becomes 4.
float whole(float v, float lo, float hi) {
    return std::trunc(std::clamp(v, lo, hi));
}

bool dark_palette() {
    const Colour b = theme_colour(Slot::background);
    // The bytes are added as ints, so the sum runs to 765 without wrapping; 384 is about half of
    // that and still counts as dark.
    return b.r + b.g + b.b <= 384;
}

// A strip along the top edge, brightest in the middle of its upper row, fading to both ends and down.
void paint_gleam(ImDrawList& painter, const ImRect& rect, float radius, float a) {
    // Insetting by the radius keeps the strip on the straight part of the top edge, clear of the
    // rounded corners.
    const float x0 = rect.Min.x + radius;
    const float x1 = rect.Max.x - radius;
    const float xm = (x0 + x1) * 0.5f;
    const float y0 = rect.Min.y + 0.5f;
    const float y1 = rect.Min.y + 1.7f;
    // The ends are white at no opacity, so the fade keeps the hue instead of passing through grey.
    const ImU32 clear = IM_COL32(255, 255, 255, 0);
    const ImVec2 uv = painter._Data->TexUvWhitePixel;
    painter.PrimReserve(12, 6);
    // Read after PrimReserve, which may restart the vertex numbering when indices are 16-bit, and
    // before the writes, which advance the counter. The reservation must match the 12 indices and
    // 6 vertices written below.
    const auto base = static_cast<ImDrawIdx>(painter._VtxCurrentIdx);
    painter.PrimWriteVtx({x0, y0}, uv, clear);
    painter.PrimWriteVtx({x0, y1}, uv, clear);
    painter.PrimWriteVtx({xm, y0}, uv, paint_colour(scaled(k_white, a)));
    painter.PrimWriteVtx({xm, y1}, uv, paint_colour(scaled(k_white, 0.4f * a)));
    painter.PrimWriteVtx({x1, y0}, uv, clear);
    painter.PrimWriteVtx({x1, y1}, uv, clear);
    // Even vertices form the upper row and odd ones the lower. The four triangles make two quads
    // that share the middle pair, 2 and 3.
    for (int i : {0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4})
        painter.PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
}

}  // namespace

CardLook card_look(float h) {
    CardLook look;
    look.radius = corner_radius(8, 12);
    look.shadow_drop = whole(3 + 3 * h, -128, 127);
    look.shadow_blur = whole(10 + 8 * h, 0, 255);
    look.shadow = {0, 0, 0, static_cast<std::uint8_t>(whole(70 + 40 * h, 0, 255))};
    // Below this threshold the glow stays empty and `paint_card_surface` skips its blurred
    // rectangle.
    if (h > 0.01f) {
        look.glow = scaled(theme_colour(Slot::accent), 0.22f * h);
        look.glow_blur = whole(18 * h, 0, 255);
    }
    look.fill = surface_colour();
    if (dark_palette()) look.gleam = 0.06f * h + 0.09f;
    // The border stops at 80% of the way to the accent, even at full hover.
    look.border = blend(theme_colour(Slot::line), theme_colour(Slot::accent), 0.8f * h);
    return look;
}

// Paints from back to front: shadow, glow, fill, gleam, border. The drop moves just the shadow;
// the glow stays centred on the card.
void paint_card_surface(ImDrawList& painter, const ImRect& rect, float hover) {
    const CardLook look = card_look(hover);
    ImRect shadow = rect;
    shadow.Translate({0, look.shadow_drop});
    fill_blurred_rect(painter, shadow, look.radius, look.shadow_blur, look.shadow);
    if (look.glow) fill_blurred_rect(painter, rect, look.radius, look.glow_blur, *look.glow);
    fill_rect(painter, rect, look.radius, look.fill);
    if (look.gleam) paint_gleam(painter, rect, look.radius, *look.gleam);
    stroke_inside(painter, rect, look.radius, 1.0f, look.border);
}

// Reserves no space and does no hit test: the caller supplies both. The returned amount lets the
// caller animate the card's contents in step with its surface.
CardHover animated_card_surface(ImDrawList& painter, const ImRect& rect, bool hovered, std::uint64_t id) {
    const float h = animate_amount(purpose_id(widget_id(id), Purpose::Hover), hovered, 0.14f);
    paint_card_surface(painter, rect, h);
    return {rect, h};
}

void paint_inset_panel(ImDrawList& painter, const ImRect& rect) {
    const float radius = corner_radius(8, 12);
    const Colour warm = theme_colour(Slot::accent_warm);
    fill_rect(painter, rect, radius, scaled(warm, 0.1f));
    stroke_inside(painter, rect, radius, 1.0f, scaled(warm, 0.8f));
}

ChipLook chip_look(float sel, float hov) {
    const Colour accent = theme_colour(Slot::accent);
    // Selection crowds out the hover tint instead of adding to it: hovered and half selected gives
    // 0.03 + 0.09 = 0.12, fully selected 0.18. The border takes the stronger of the two, so
    // hovering never dims a selected chip.
    return {scaled(accent, 0.06f * hov * (1 - sel) + 0.18f * sel),
            blend(theme_colour(Slot::line), accent, std::max(sel, 0.6f * hov)),
            blend(scaled(theme_colour(Slot::text), 0.7f), accent, sel)};
}

Response choice_chip(std::string_view label, bool selected) {
    constexpr TextStyle style{Family::Proportional, 12.0f};
    const ImVec2 size = text_size(label, style);
    const ImGuiID id = ImGui::GetID(label.data(), label.data() + label.size());
    // The label gets 10 points on either side.
    const Response r = reserve(id, {size.x + 20, 26}, Sense::Click);
    // Follows the caller's `selected`, not the click, so a flipped choice starts fading on the
    // next call.
    const float sel = animate_amount(purpose_id(id, Purpose::Selection), selected, 0.14f);
    const float hov = animate_amount(purpose_id(id, Purpose::Hover), r.hovered, 0.14f);
    const ChipLook look = chip_look(sel, hov);
    const float radius = corner_radius(4, 6);
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    fill_rect(painter, r.rect, radius, look.fill);
    stroke_inside(painter, r.rect, radius, 1.0f, look.border);
    paint_text_centred(painter, r.rect.GetCenter(), label, style, look.label);
    if (r.hovered) show_pointing_hand();
    return r;
}

}  // namespace vd::kit
