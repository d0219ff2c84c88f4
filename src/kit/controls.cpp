// Vector arithmetic on the toolkit's points.
#define IMGUI_DEFINE_MATH_OPERATORS

#include "kit/controls.h"

#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "kit/icons.h"
#include "kit/theme.h"

namespace vd::kit {

namespace {

// Used for both measuring and painting the labels. With two different styles the text would no
// longer fit the widths worked out for it.
constexpr TextStyle k_segment_text{Family::Display, 13.0f * 1.12f};

}  // namespace

double slider_value_at(double t, double lo, double hi, double step) {
    double n = lo + std::clamp(t, 0.0, 1.0) * (hi - lo);
    // Steps are counted from `lo`, not from zero: from 1 to 2 by 0.35, t = 0.5 gives 0.5 / 0.35 =
    // 1.43, so one step and 1.35.
    if (step > 0) n = lo + std::round((n - lo) / step) * step;
    // Rounding can pass the top when the range is not a whole number of steps: in that same range
    // t = 1 gives 2.86, rounded to 3 steps and 2.05, which is brought back to 2.
    return std::clamp(n, lo, hi);
}

double slider_pointer_fraction(float x, float track_left, float track_right) {
    const float length = track_right - track_left;
    // Negated so that a NaN length ends here too, along with the zero length of a slider no wider
    // than its margins.
    if (!(length > 0.0f)) return 0.0;
    return std::clamp(static_cast<double>(x - track_left) / length, 0.0, 1.0);
}

bool slider_store(double& value, double next) {
    // Negated for the same reason: a NaN `next` compares false and leaves the value as it was.
    if (!(std::abs(next - value) > std::numeric_limits<double>::epsilon())) return false;
    value = next;
    return true;
}

double slider_fraction(double value, double lo, double hi) {
    return hi > lo ? (value - lo) / (hi - lo) : 0.0;
}

std::optional<SegmentLayout> segment_layout(std::span<const float> label_widths, std::size_t selected) {
    if (label_widths.empty()) return std::nullopt;
    SegmentLayout layout;
    // The list is not empty here, so the subtraction cannot wrap around.
    layout.chosen = std::min(selected, label_widths.size() - 1);
    for (std::size_t j = 0; j < label_widths.size(); ++j) {
        if (j == layout.chosen) {
            // The total still holds only the options before this one, and 12 is the left half of
            // the 24 points of padding. For labels of 30, 50 and 40 with the second chosen, the
            // underline starts at 54 + 12 = 66, right under the text.
            layout.underline_x = layout.total + 12;
            layout.underline_width = label_widths[j];
        }
        layout.widths.push_back(label_widths[j] + 24);
        layout.total += layout.widths.back();
    }
    return layout;
}

// Paints the frame and the magnifier first, because the text edit has to lie on top of them. That
// is why the edit's id is worked out ahead of the edit itself. At the end the cursor returns to
// the origin, so the layout counts the whole frame and not the smaller edit.
Response search_field(std::string_view id_text, std::string& buffer, std::string_view hint, float width) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImVec2 origin = window->DC.CursorPos;
    const ImRect frame(origin, origin + ImVec2(width, 30));

    // The same scope and label as around the edit below, so this is the id the toolkit will give
    // it. Change one without the other and the border no longer follows the focus.
    ImGui::PushID("search");
    const std::string label = "##" + std::string(id_text);
    const ImGuiID edit_id = ImGui::GetID(label.c_str());
    ImGui::PopID();
    // Read before this frame's edit runs, so a click that focuses the field starts lighting the
    // border on the next frame.
    const bool focused = GImGui->ActiveId == edit_id;
    const ImGuiID lit_id =
        purpose_id(ImGui::GetID(("search-lit" + std::string(id_text)).c_str()), Purpose::Focus);
    const float lit = animate_amount(lit_id, focused, 0.14f);

    const float radius = corner_radius(5, 8);
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    fill_rect(painter, frame, radius, theme_colour(Slot::background));
    stroke_inside(painter, frame, radius, 1.0f,
                  blend(theme_colour(Slot::line), theme_colour(Slot::accent), lit));
    const ImVec2 glass(frame.Min.x + 16, frame.GetCenter().y);
    draw_icon(painter, IconKind::Magnifier, {glass - ImVec2(7, 7), glass + ImVec2(7, 7)},
              scaled(theme_colour(Slot::text), (0.5f + 0.4f * lit) * current_opacity()));

    // The text edit, frameless, in the field's inner rectangle.
    const ImRect inner(frame.Min + ImVec2(30, 6), frame.Max - ImVec2(10, 4));
    Response r;
    ImGui::PushID("search");
    ImGui::PushClipRect(inner.Min, inner.Max, true);
    ImGui::SetCursorScreenPos(inner.Min);
    const FontAt f = font(Family::Proportional, 14.0f);
    ImGui::PushFont(f.font);
    const float saved_scale = window->FontWindowScale;
    // The toolkit multiplies the font's own size and scale by the window's scale, so dividing by
    // both leaves `f.size`. A font baked at 30 pixels with a scale of 0.5 would show at 15 points;
    // the factor 14 / 15 brings it to 14.
    ImGui::SetWindowFontScale(saved_scale * f.size / (f.font->FontSize * f.font->Scale));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {0, 0});
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    // Clear in all three states, so the frame painted above shows through. These three and the two
    // text colours are the five popped below.
    for (ImGuiCol c : {ImGuiCol_FrameBg, ImGuiCol_FrameBgHovered, ImGuiCol_FrameBgActive}) {
        ImGui::PushStyleColor(c, IM_COL32(0, 0, 0, 0));
    }
    ImGui::PushStyleColor(ImGuiCol_Text, paint_colour(theme_colour(Slot::text)));
    ImGui::PushStyleColor(ImGuiCol_TextDisabled, paint_colour(scaled(theme_colour(Slot::text), 0.35f)));
    ImGui::SetNextItemWidth(inner.GetWidth());
    // A string_view need not end in a zero byte, which the toolkit's C string parameter requires.
    const std::string hint_text(hint);
    r.changed = ImGui::InputTextWithHint(label.c_str(), hint_text.c_str(), &buffer);
    bake_characters_of(buffer);  // what was typed or pasted, in any script
    bake_characters_of(hint);
    r.id = edit_id;
    // These queries answer for the last item submitted, so they stay directly after the edit and
    // ahead of the frame's `reserve`.
    r.rect = {ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
    r.hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_NoNavOverride);
    r.focused = ImGui::IsItemActive();
    r.clicked = ImGui::IsItemClicked();
    r.enabled = layout_enabled();
    ImGui::PopStyleColor(5);
    ImGui::PopStyleVar(2);
    ImGui::SetWindowFontScale(saved_scale);
    ImGui::PopFont();
    ImGui::PopClipRect();
    ImGui::PopID();

    // The frame itself takes the layout space and no clicks.
    ImGui::SetCursorScreenPos(origin);
    reserve(0, frame.GetSize(), Sense::Hover);
    return r;
}

bool stepped_slider(std::uint64_t id, double& value, double lo, double hi, double step, float width) {
    const ImGuiID wid = widget_id(id);
    const Response r = reserve(wid, {width, 22}, Sense::Drag);
    const ImVec2 c = r.rect.GetCenter();
    // The track stops 5 points short of each side, which leaves room for the knob, 3 points to
    // either side of its centre. Below a width of 10 its length is zero, not negative.
    const float hl = std::max(0.0f, (width - 10) / 2);
    const ImRect track({c.x - hl, c.y - 3}, {c.x + hl, c.y + 3});

    bool changed = false;
    // An activation without the mouse must not move the value to wherever the pointer happens to
    // lie. The release counts as well, so the frame that ends a click still stores its position.
    const bool by_pointer =
        ImGui::IsMouseDown(ImGuiMouseButton_Left) || ImGui::IsMouseReleased(ImGuiMouseButton_Left);
    if ((r.held || r.clicked) && by_pointer) {
        const double t = slider_pointer_fraction(ImGui::GetIO().MousePos.x, track.Min.x, track.Max.x);
        changed = slider_store(value, slider_value_at(t, lo, hi, step));
    }
    // Taken after the store, so the knob heads for the new value in the same frame.
    const auto f = static_cast<float>(slider_fraction(value, lo, hi));
    const float shown = animate_value(purpose_id(wid, Purpose::Value), f, 0.12f);
    const float hov = animate_amount(purpose_id(wid, Purpose::Hover), r.hovered || r.held, 0.14f);

    const float radius = corner_radius(2, 3);
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    fill_rect(painter, track, radius, theme_colour(Slot::background));
    stroke_inside(painter, track, radius, 1.0f, theme_colour(Slot::line));
    const float fx = track.Min.x + track.GetWidth() * shown;
    if (fx > track.Min.x)
        fill_rect(painter, {track.Min, {fx, track.Max.y}}, radius, theme_colour(Slot::accent));
    fill_rect(painter, {{fx - 3, c.y - 8}, {fx + 3, c.y + 8}}, corner_radius(1, 2),
              blend(theme_colour(Slot::text), k_white, hov));
    if (r.hovered || r.held) show_pointing_hand();
    return changed;
}

Response toggle_switch(std::string_view id_text, bool& flag) {
    const ImGuiID id = ImGui::GetID(id_text.data(), id_text.data() + id_text.size());
    Response r = reserve(id, {40, 22}, Sense::Click);
    // Flipped before the animation is stepped, so the knob sets off in the frame of the click.
    if (r.clicked) {
        flag = !flag;
        r.changed = true;
    }
    const float on = animate_amount(purpose_id(id, Purpose::Selection), flag, 0.16f);
    const float hov = animate_amount(purpose_id(id, Purpose::Hover), r.hovered, 0.14f);
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    // A pill whatever the corner setting.
    const Colour track =
        blend(scaled(theme_colour(Slot::text), 0.12f + 0.06f * hov), theme_colour(Slot::accent), 0.85f * on);
    fill_rect(painter, r.rect, 11.0f, track);
    // The centre travels from 11 to 29 across the 40 points. With a radius of 8 that leaves 3
    // points around the knob at either end.
    painter.AddCircleFilled({r.rect.Min.x + 11 + 18 * on, r.rect.GetCenter().y}, 8.0f,
                            paint_colour(blend(theme_colour(Slot::text), k_white, on)));
    if (r.hovered) show_pointing_hand();
    return r;
}

// Measures the labels, lays them out, draws the underline, then tests and paints each option from
// left to right. The choice is only reported: the underline moves once the caller passes the new
// index as `selected`.
std::optional<std::size_t> segmented_choice(std::uint64_t id, std::span<const std::string_view> labels,
                                            std::size_t selected, float height) {
    std::vector<float> label_widths;
    label_widths.reserve(labels.size());
    for (std::string_view label : labels)
        label_widths.push_back(text_size(label, k_segment_text).x);
    const std::optional<SegmentLayout> layout = segment_layout(label_widths, selected);
    if (!layout) return std::nullopt;

    const ImGuiID wid = widget_id(id);
    // This takes the layout space for the whole row; the clicks belong to the options' own
    // rectangles inside it.
    const Response area = reserve(0, {layout->total, height}, Sense::Hover);
    const ImRect& rect = area.rect;
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    const float x = animate_value(purpose_id(wid, Purpose::Value), rect.Min.x + layout->underline_x, 0.2f);
    const float w = animate_value(purpose_id(wid, Purpose::Width), layout->underline_width, 0.2f);
    fill_rect(painter, {{x, rect.Max.y - 3}, {x + w, rect.Max.y - 1}}, 0.0f, theme_colour(Slot::accent));

    std::optional<std::size_t> result;
    float x0 = rect.Min.x;
    for (std::size_t j = 0; j < labels.size(); ++j) {
        const float x1 = x0 + layout->widths[j];
        const auto index = static_cast<std::uint32_t>(j);
        // The index is hashed with the control's id as the seed, so options with equal labels
        // still get ids of their own.
        const Response option = interact(ImHashData(&index, sizeof index, wid),
                                         {{x0, rect.Min.y}, {x1, rect.Max.y}}, Sense::Click);
        const float hov = animate_amount(purpose_id(wid, Purpose::Hover, index), option.hovered, 0.14f);
        const Colour colour = j == layout->chosen ? theme_colour(Slot::accent)
                                                  : scaled(theme_colour(Slot::text), 0.55f + 0.35f * hov);
        paint_text_centred(painter, {(x0 + x1) / 2, (rect.Min.y + rect.Max.y) / 2 - 1}, labels[j],
                           k_segment_text, colour);
        if (option.hovered) show_pointing_hand();
        // Clicking the option already chosen is reported too, so a result does not imply a change.
        if (option.clicked) result = j;
        // Each option starts where the last one ended, which leaves no dead strip between them.
        x0 = x1;
    }
    return result;
}

}  // namespace vd::kit
