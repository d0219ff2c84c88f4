// Vector arithmetic on the toolkit's points.
#define IMGUI_DEFINE_MATH_OPERATORS

#include "kit/button.h"

#include <algorithm>
#include <cmath>

#include "kit/context_memory.h"
#include "kit/motion.h"
#include "kit/theme.h"

namespace vd::kit {

namespace {

constexpr float k_sheen_seconds = 0.7f;  // the same under every motion setting
constexpr float k_sheen_width = 36.0f;

// The end pointer is passed because a string_view need not be null-terminated. Two buttons with
// the same label in one ImGui id scope get one id, and with it the same hover, press and sheen
// memory.
ImGuiID label_id(std::string_view label) {
    return ImGui::GetID(label.data(), label.data() + label.size());
}

// The sweep's start time lives in the context's memory: set on the first hovered frame, cleared on a
// frame where the pointer has gone while the hover amount is still fading out.
void sheen(ImDrawList& painter, const Response& r, float hov) {
    if (!r.enabled || hov <= 0.01f) return;
    AnimRecord& slot = context_memory().anim[purpose_id(r.id, Purpose::Sheen)];
    if (!r.hovered) {
        // Key 0 means no sweep has started, so the next hovered frame takes a new start time.
        slot.key = 0;
        return;
    }
    const double now = ImGui::GetTime();
    if (slot.key == 0) slot = {1, now, 0.0f};
    const float s = std::clamp(static_cast<float>((now - slot.time) / k_sheen_seconds), 0.0f, 1.0f);
    // The key stays 1 after the sweep ends, so a pointer resting on the button keeps returning
    // here and starts no second sweep.
    if (s >= 1.0f) return;
    request_repaint();
    const float x = sheen_centre(r.rect, s);
    ImRect band({x - k_sheen_width / 2, r.rect.Min.y}, {x + k_sheen_width / 2, r.rect.Max.y});
    // PushClipRect replaces the current clip by default, so the button's rectangle is first cut to
    // it; otherwise the band could show outside a scrolled window.
    ImRect clip = r.rect;
    clip.ClipWithFull(ImRect(painter.GetClipRectMin(), painter.GetClipRectMax()));
    painter.PushClipRect(clip.Min, clip.Max);
    // Premultiplied, equal channels and alpha make this white at 46/255, about 18% opacity.
    fill_rect(painter, band, 0.0f, {46, 46, 46, 46});
    painter.PopClipRect();
}

void busy_bar(ImDrawList& painter, const ImRect& rect, Colour colour) {
    const float radius = corner_radius(1, 2);
    const float w = rect.GetWidth();
    fill_rect(painter, {{rect.Min.x, rect.Max.y + 5}, {rect.Max.x, rect.Max.y + 8}}, radius,
              scaled(colour, 0.15f));
    const auto f = motion::resting() ? 0.5f : static_cast<float>(std::fmod(ImGui::GetTime() * 0.8, 1.0));
    // The runner is 0.3 of the width and its left end travels the other 0.7, so it stops flush
    // with the right edge: at width 120 it is 36 wide and starts between 0 and 84.
    const float x0 = rect.Min.x + 0.7f * w * motion::ease_out_cubic(f);
    fill_rect(painter, {{x0, rect.Max.y + 5}, {x0 + 0.3f * w, rect.Max.y + 8}}, radius, colour);
}

}  // namespace

// Lightening comes before darkening, and the order changes the result. Press and busy add up, to
// at most 0.15 + 0.25 = 0.40 of black. A disabled button ignores `colour` and all the amounts.
ButtonLook coloured_button_look(Colour colour, bool enabled, float hover, float press, float busy_dark) {
    if (!enabled) {
        return {surface_colour(), std::nullopt, theme_colour(Slot::line),
                scaled(theme_colour(Slot::text), 0.35f)};
    }
    return {blend(blend(colour, k_white, 0.12f * hover), k_black, 0.15f * press + busy_dark), std::nullopt,
            std::nullopt, theme_colour(Slot::background)};
}

// Tint and border are set in both states, which lets `secondary_button` dereference them
// unchecked. Disabling fades tint, border and label by 0.35 but leaves the fill alone.
ButtonLook secondary_button_look(bool enabled, float hover) {
    const float g = enabled ? 1.0f : 0.35f;
    const Colour accent = theme_colour(Slot::accent);
    return {scaled(surface_colour(), 0.92f), scaled(accent, (0.06f + 0.12f * hover) * g),
            scaled(accent, (0.6f + 0.4f * hover) * g), scaled(accent, g)};
}

// Height 40 gives 12.8, raised to 13, then (13 + 1) * 1.12 = 15.68. The size stops growing at
// height 59.375, where it is 22.4.
float coloured_label_size(float height) {
    return (std::clamp(0.32f * height, 13.0f, 19.0f) + 1.0f) * 1.12f;
}

// The 40 points of overshoot exceed half the band's width (18), so the band begins and ends wholly
// outside the button.
float sheen_centre(const ImRect& rect, float s) {
    return rect.Min.x - 40 + (rect.GetWidth() + 80) * motion::ease_out_cubic(s);
}

Response coloured_button(std::string_view label, float width, float height, bool busy, Colour colour) {
    const Response r = reserve(label_id(label), {width, height}, Sense::Click);
    const float hov = animate_amount(purpose_id(r.id, Purpose::Hover), r.hovered, 0.14f);
    const float press = animate_amount(purpose_id(r.id, Purpose::Press), r.held, 0.06f);
    const float busy_dark = busy ? 0.25f * motion::pulse(1.4f) : 0.0f;
    const ButtonLook look = coloured_button_look(colour, r.enabled, hov, press, busy_dark);
    const float radius = corner_radius(5, 8);
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    fill_rect(painter, r.rect, radius, look.fill);
    // Painted after the fill and before the label, so the band passes beneath the text.
    sheen(painter, r, hov);
    if (busy) busy_bar(painter, r.rect, colour);
    if (look.border) stroke_inside(painter, r.rect, radius, 1.0f, *look.border);
    paint_text_centred(painter, r.rect.GetCenter(), label, {Family::Display, coloured_label_size(height)},
                       look.label);
    // A disabled button can still report the pointer over it, hence the check on `enabled`.
    if (r.enabled && r.hovered) show_pointing_hand();
    return r;
}

Response accent_button(std::string_view label, float width, float height, bool busy) {
    return coloured_button(label, width, height, busy, theme_colour(Slot::accent));
}

Response warm_button(std::string_view label, float width, float height) {
    return coloured_button(label, width, height, false, theme_colour(Slot::accent_warm));
}

Response secondary_button(std::string_view label, float width, float height) {
    const Response r = reserve(label_id(label), {width, height}, Sense::Click);
    const float hov = animate_amount(purpose_id(r.id, Purpose::Hover), r.hovered, 0.14f);
    const ButtonLook look = secondary_button_look(r.enabled, hov);
    const float radius = corner_radius(5, 8);
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    fill_rect(painter, r.rect, radius, look.fill);
    fill_rect(painter, r.rect, radius, *look.tint);
    stroke_inside(painter, r.rect, radius, 1.0f, *look.border);
    paint_text_centred(painter, r.rect.GetCenter(), label, {Family::Display, 13.0f * 1.12f}, look.label);
    if (r.hovered) show_pointing_hand();
    return r;
}

}  // namespace vd::kit
