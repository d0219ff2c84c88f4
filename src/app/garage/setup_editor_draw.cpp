// Vector arithmetic on the toolkit's points.
#define IMGUI_DEFINE_MATH_OPERATORS

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>
#include <misc/cpp/imgui_stdlib.h>

#include "app/app.h"
#include "app/garage/garage_data.h"
#include "app/garage/garage_page.h"
#include "app/garage/setup_editor.h"
#include "kit/button.h"
#include "kit/card.h"
#include "kit/controls.h"
#include "kit/marks.h"
#include "kit/motion.h"
#include "kit/text_block.h"
#include "kit/theme.h"
#include "kit/widget.h"

namespace vd::app {

namespace {

using kit::Colour;
using kit::Family;
using kit::Slot;

// Height of the footer card, which is pinned to the bottom of the column. The sheet's height in
// `draw_setup_editor` sets aside 96 for it, 10 more than this, so the two must change together.
constexpr float k_footer_height = 86;

// Needs at least one suggestion, since it shows the first one's message; the caller checks that.
// The whole panel is reserved as one layout item, and its texts and button are then placed at
// fixed offsets inside it.
void engineer_panel(GarageState& state, float width) {
    const float entrance =
        motion::appear_for_key(ImGui::GetID("engineer-panel"), state.suggestions.size(), 0.05f);
    const kit::OpacityScope fade(entrance);
    const kit::Response r = kit::reserve(0, {width - 8, 86}, kit::Sense::Hover);
    const ImRect& panel = r.rect;
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    kit::paint_inset_panel(painter, panel);
    const ImVec2 at = panel.Min;
    kit::draw_icon(painter, kit::IconKind::Pulse, {at + ImVec2(14, 12), at + ImVec2(28, 26)},
                   kit::scaled(kit::theme_colour(Slot::accent_warm), kit::current_opacity()));
    // Leaves 14 on the left and 160 on the right, so wrapped text ends before the Apply button,
    // which starts 150 from the right edge.
    const float text_width = panel.GetWidth() - 14 - 160;
    kit::paint_wrapped_text(painter, at.x + 36, at.y + 19, engineer_heading(state), 12.0f,
                            kit::theme_colour(Slot::accent_warm), text_width - 22);
    kit::paint_wrapped_text(painter, at.x + 14, at.y + 44, state.suggestions.front().message, 12.0f,
                            kit::scaled(kit::theme_colour(Slot::text), 0.8f), text_width);
    kit::paint_wrapped_text(painter, at.x + 14, at.y + 64, suggestion_pieces(state), 12.0f,
                            kit::theme_colour(Slot::accent), text_width);
    // The button is placed by hand inside the reserved panel. Without putting the cursor back, the
    // next item would be laid out from the button instead of below the panel.
    const ImVec2 after = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos({panel.Max.x - 150, panel.Min.y + 23});
    if (kit::warm_button("Apply", 132, 40).clicked) apply_suggestions(state);
    ImGui::SetCursorScreenPos(after);
}

// Lays the chips out from left to right and wraps when the next one would pass `width`. A press
// changes `state.tab` at once, and since the sheet is drawn later, the new tab's rows show in the
// same frame.
void tab_chips(GarageState& state, const std::vector<SetupTab>& tabs, float width) {
    float used = 0;
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        const std::string label = setup_tab_label(tabs[i]);
        // The width has to be estimated before the chip exists, to decide whether it still fits on
        // the line.
        const float chip_width = kit::text_size(label, {Family::Proportional, 12.0f}).x + 28;
        if (i > 0) {
            // With `width` 400 and 300 used, a chip of 90 fits (398) and one of 95 does not (403).
            // Leaving out `SameLine` is what starts the new line.
            if (used + 8 + chip_width <= width) {
                ImGui::SameLine(0, 8);
                used += 8;
            } else {
                used = 0;
            }
        }
        ImGui::PushID(static_cast<int>(i));
        if (kit::choice_chip(label, tabs[i].tab == state.tab).clicked) state.tab = tabs[i].tab;
        ImGui::PopID();
        // Adds the drawn chip's real size rather than the estimate, so an error in the estimate
        // does not build up along the line.
        used += ImGui::GetItemRectSize().x;
    }
}

// One item's card: name, working value, the loaded value if it differs, the compared value's mark
// and the slider. `loaded` must be the item's entry in `state.values`. The only state written is
// the edit and the message, and only when the slider reports a move.
void adjust_row(GarageState& state, const ac::SetupItem& item, const ac::SetupValue& loaded, std::size_t j,
                float width) {
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    // The last argument grows by 0.025 a row and stops at 0.3, reached at row 12, so long tabs do
    // not keep raising it.
    const float entrance = motion::appear_for_texts(ImGui::GetID(item.key.c_str()), state.tab,
                                                    std::min(0.025f * static_cast<float>(j), 0.3f));
    const kit::OpacityScope fade(entrance);
    // The card slides up its last 10 pixels as `entrance` nears 1. Only the painting and the
    // slider use `at`; the layout below goes by `origin`, so the rows keep their places meanwhile.
    const ImVec2 at = origin + ImVec2(0, 10 * (1 - entrance));
    const ImRect row(at, at + ImVec2(width, 64));
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    kit::paint_card_surface(painter, row, 0.0f);

    // The edit if there is one, else the loaded number. The `value_or` merely unwraps the
    // optional, as `loaded` comes from the same map the lookup falls back on.
    const double current = current_setup_value(state, item.key).value_or(loaded.value);
    const bool changed = std::abs(current - loaded.value) > k_setup_same;
    if (changed)
        kit::fill_rect(painter, {{row.Min.x, row.Min.y + 14}, {row.Min.x + 3, row.Max.y - 14}}, 0,
                       kit::theme_colour(Slot::accent_warm));
    kit::paint_text_left_centred(painter, {row.Min.x + 18, row.Min.y + 22}, item.name,
                                 {Family::Proportional, 14.0f}, kit::theme_colour(Slot::text));
    const std::string value = setup_value_text(item, current, loaded.taken_as_step);
    const kit::TextStyle value_style{Family::Proportional, 15.0f};
    // Left edge of the value as measured, so that the "was" text can end 10 pixels before it
    // however long the value is.
    const float value_left = row.Max.x - 18 - kit::text_size(value, value_style).x;
    kit::paint_text_right_centred(painter, {row.Max.x - 18, row.Min.y + 22}, value, value_style,
                                  kit::theme_colour(changed ? Slot::accent_warm : Slot::accent));
    if (changed)
        kit::paint_text_right_centred(painter, {value_left - 10, row.Min.y + 22},
                                      "was " + setup_value_text(item, loaded.value, loaded.taken_as_step),
                                      {Family::Proportional, 12.0f},
                                      kit::scaled(kit::theme_colour(Slot::text), 0.45f));

    // Ordered bounds, because the sheet may give them reversed and both the mark and the slider
    // need the smaller one first.
    const SetupRange range = setup_range(item);
    const ImRect slider({row.Min.x + 14, row.Min.y + 36}, {row.Max.x - 14, row.Max.y - 6});
    if (auto compared = state.compare_values.find(item.key); compared != state.compare_values.end()) {
        const double c = compared->second;
        // Where the compared value lies along the range: 27 between 15 and 40 gives 12 / 25 =
        // 0.48. A value outside the range is held at the nearer end, and a range of no width puts
        // the mark at the start instead of dividing by zero.
        const double q =
            range.hi > range.lo ? std::clamp((c - range.lo) / (range.hi - range.lo), 0.0, 1.0) : 0.0;
        const float x = slider.Min.x + 5 + (slider.GetWidth() - 10) * static_cast<float>(q);
        kit::fill_rect(painter, {{x - 1, slider.Min.y + 2}, {x + 1, slider.Min.y + 20}}, 0,
                       kit::theme_colour(Slot::accent_warm));
        // The mark is drawn for any compared value, but the text only when it differs from the
        // working number. It is written as clicks or as a number after the loaded setup's own
        // form, so both values on the row read alike.
        if (std::abs(c - current) > k_setup_same)
            kit::paint_text_left_centred(
                painter, {row.Min.x + 18 + kit::text_width_15(item.name) + 14, row.Min.y + 22},
                "vs " + setup_value_text(item, c, loaded.taken_as_step), {Family::Proportional, 12.0f},
                kit::theme_colour(Slot::accent_warm));
    }
    ImGui::SetCursorScreenPos(slider.Min);
    // The slider works on a copy, so the state stays untouched unless it reports a move.
    double moved = current;
    ImGui::PushID(item.key.c_str());
    if (kit::stepped_slider(ImHashStr("adjust"), moved, range.lo, range.hi, item.step, slider.GetWidth())) {
        // Snapped before it is stored, so the edit is a number the item can take.
        state.edits[item.key] = ac::snap_to_step(item, moved);
        // An earlier outcome no longer describes the numbers after a move; clearing it brings the
        // footer's hint back.
        state.message.reset();
    }
    ImGui::PopID();
    // Back to the unshifted origin, then one item of card height plus an 8 pixel gap. The `Dummy`
    // is what makes the sheet's scroll range count the row, since painting alone takes no space.
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy({width, 64 + 8});
}

// Needs `state.items`, which `draw_setup_editor` has checked. Items without a loaded value get no
// row but still advance `j`.
void adjust_rows(GarageState& state, float width) {
    std::size_t j = 0;
    for (const ac::SetupItem& item : *state.items) {
        if (item.tab != state.tab) continue;
        auto loaded = state.values.find(item.key);
        if (loaded != state.values.end()) adjust_row(state, item, loaded->second, j, width);
        ++j;
    }
}

// A one-line text field over the caller's text, with a hint while empty.
void name_field(std::string& text, const ImRect& rect) {
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    const float radius = kit::corner_radius(4, 6);
    kit::fill_rect(painter, rect, radius, kit::theme_colour(Slot::background));
    kit::stroke_inside(painter, rect, radius, 1.0f, kit::theme_colour(Slot::line));
    ImGui::SetCursorScreenPos(rect.Min + ImVec2(10, 8));
    const kit::FontAt f = kit::font(Family::Proportional, 14.0f);
    ImGui::PushFont(f.font);
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const float saved_scale = window->FontWindowScale;
    // The window scale multiplies the font's own size, so the wanted size is divided by that
    // first: a font of 28 at scale 1 wanted at 14 gets half the saved scale.
    ImGui::SetWindowFontScale(saved_scale * f.size / (f.font->FontSize * f.font->Scale));
    // The box is already painted above, so the input's own padding, border and backgrounds are
    // switched off; otherwise a second frame would show inside it.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {0, 0});
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    for (ImGuiCol c : {ImGuiCol_FrameBg, ImGuiCol_FrameBgHovered, ImGuiCol_FrameBgActive})
        ImGui::PushStyleColor(c, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_Text, kit::paint_colour(kit::theme_colour(Slot::text)));
    ImGui::PushStyleColor(ImGuiCol_TextDisabled,
                          kit::paint_colour(kit::scaled(kit::theme_colour(Slot::text), 0.35f)));
    ImGui::SetNextItemWidth(rect.GetWidth() - 20);
    ImGui::InputTextWithHint("##setup-name", "Name of the new setup", &text);
    kit::bake_characters_of(text);
    // Must match the pushes: three frame backgrounds and two text colours, then two style
    // variables.
    ImGui::PopStyleColor(5);
    ImGui::PopStyleVar(2);
    // The scale belongs to the window, not to the pushed font, so it has to be put back or the
    // rest of the column would be drawn at the field's size.
    ImGui::SetWindowFontScale(saved_scale);
    ImGui::PopFont();
}

void footer(App& app, const ImRect& card, std::size_t changed) {
    GarageState& state = app.garage;
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    kit::paint_card_surface(painter, card, 0.0f);
    // The field ends 210 from the card's right edge and the button starts at 196, which leaves 14
    // between them.
    name_field(state.save_as_name,
               {card.Min + ImVec2(16, 14), card.Min + ImVec2(card.GetWidth() - 226 + 16, 46)});
    ImGui::SetCursorScreenPos({card.Max.x - 196, card.Min.y + 10});
    ImGui::BeginDisabled(changed == 0);
    const bool save = kit::accent_button("Save as new", 180, 40, false).clicked;
    ImGui::EndDisabled();
    // With no `app.os` a press does nothing.
    if (save && changed > 0 && app.os) save_setup_as_new(state, *app.os);

    Colour colour = kit::scaled(kit::theme_colour(Slot::text), changed > 0 ? 0.75f : 0.55f);
    std::string line = setup_footer_hint(changed);
    // Read after the save button, so a message set by this press replaces the hint in the same
    // frame.
    if (state.message) {
        line = state.message->text;
        colour = kit::theme_colour(state.message->ok ? Slot::accent : Slot::accent_warm);
    }
    kit::paint_wrapped_text(painter, card.Min.x + 18, card.Min.y + 62 + 7, line, 12.0f, colour,
                            card.GetWidth() - 36);
}

}  // namespace

// Works from top to bottom, and the order matters: the Apply button and the comparison chip act
// before the tabs are counted, and the sliders run before the footer counts the changes.
void draw_setup_editor(App& app, const ImRect& column) {
    GarageState& state = app.garage;
    if (!state.items) {
        kit::empty_state_card(
            "This car publishes no setup sheet, so there is nothing here to hold a value to. The game's own "
            "setup screen still works for it.");
        return;
    }
    if (!state.loaded) {
        kit::empty_state_card(
            state.saved.empty()
                ? "Here a setup of this car is read value by value: change any of them within what the car "
                  "allows, compare it with another and save it back for the game. To make the first one, "
                  "open the setup screen in the game's pits, press Save and give it a name; saved setups "
                  "are listed on the left."
                : "Choose a setup on the left to see and change its values. Once one is open, VS on another "
                  "row compares the two.");
        return;
    }
    const float width = column.GetWidth();
    if (!state.suggestions.empty()) {
        engineer_panel(state, width);
        // ImGui adds its item spacing both before and after this spacer, so twice that is taken
        // off to leave a gap of 12: with a spacing of 4, 4 + 4 + 4.
        ImGui::Dummy({0, 12 - ImGui::GetStyle().ItemSpacing.y * 2});
    }
    // An index past the end of the saved list is passed over rather than read.
    if (state.comparing && *state.comparing < state.saved.size()) {
        setup_differences(difference_count(state), state.saved[*state.comparing].name, state);
        ImGui::Dummy({0, 8 - ImGui::GetStyle().ItemSpacing.y * 2});
    }
    // Taken before the sliders run, so a move made in this frame reaches the chips' counts in the
    // next one.
    const std::vector<SetupTab> tabs = setup_tabs(state);
    settle_setup_tab(state, tabs);
    tab_chips(state, tabs, width - 8);
    ImGui::Dummy({0, 12 - ImGui::GetStyle().ItemSpacing.y * 2});

    const float remaining = column.Max.y - ImGui::GetCursorScreenPos().y;
    const float sheet_height = std::max(0.0f, remaining - 96);
    // The tab is part of the child's name, so ImGui treats each tab as its own window and keeps
    // its scroll position apart.
    const std::string sheet_id = "sheet" + state.tab;
    if (ImGui::BeginChild(sheet_id.c_str(), {width, sheet_height}))
        adjust_rows(state, ImGui::GetContentRegionAvail().x - 8);
    // ImGui requires `EndChild` even when `BeginChild` returned false.
    ImGui::EndChild();

    footer(app, {{column.Min.x, column.Max.y - k_footer_height}, column.Max}, changed_count(state));
}

}  // namespace vd::app
