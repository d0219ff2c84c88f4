// Vector arithmetic on the toolkit's points.
#define IMGUI_DEFINE_MATH_OPERATORS

#include "app/settings/appearance.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <fmt/format.h>
#include <algorithm>
#include <cmath>

#include "ambient/ambient.h"
#include "app/settings/rows.h"
#include "base/text.h"
#include "kit/button.h"
#include "kit/controls.h"
#include "kit/motion.h"
#include "kit/palettes.h"
#include "kit/text_block.h"
#include "kit/theme.h"
#include "kit/widget.h"

namespace vd::settings {

namespace {

// The height is used both for the rows palette_row stacks and for the card rectangles
// draw_appearance builds, so the two must keep sharing it. The tests write 132 and 12 out as
// numbers.
constexpr float k_card_height = 132;
constexpr float k_card_gap = 12;

// draw_appearance sets the vertical item spacing to 0, so the gaps between its controls are asked
// for here by hand.
void space(float points) {
    ImGui::Dummy({0, points});
}

// Background × 0.95 + 12.75 per channel: the raised panel inside a card, in the card's own palette.
kit::Colour raised(kit::Rgb background) {
    // Black lifts to 12.75, which the cast cuts to 12, and 255 stays 255, so dark palettes gain
    // the most. The clamp keeps the float inside what eight bits hold before the cast.
    const auto lift = [](std::uint8_t c) {
        return static_cast<std::uint8_t>(std::clamp(static_cast<float>(c) * 0.95f + 12.75f, 0.0f, 255.0f));
    };
    return {lift(background.r), lift(background.g), lift(background.b), 255};
}

// Left-anchored text whose middle sits on `y`.
void paint_left_on(ImDrawList& painter, float x, float y, std::string_view text, kit::TextStyle style,
                   kit::Colour colour) {
    // The text is measured first because painting starts from the top-left corner: half the height
    // above `y` centres it.
    const ImVec2 size = kit::text_size(text, style);
    kit::paint_text(painter, {x, y - size.y / 2}, text, style, colour);
}

// One palette card; true when clicked.
bool palette_card(const kit::Palette& preset, std::size_t index, const ImRect& place, bool current) {
    // The preset's name makes the id, so names must differ or two cards would share clicks and
    // animations.
    const std::string key = fmt::format("palette{}", preset.name);
    const ImGuiID id = ImGui::GetID(key.c_str());
    // The entrance is staggered by position, from 0 for the first card to 0.2 for the fifth.
    const float shown = motion::appear(id, 0.05f * static_cast<float>(index));
    // The pointer is tested against `place`, not the lifted card. Otherwise a pointer on the
    // bottom edge would lose the card as it rose, and the hover would flicker.
    const kit::Response r = kit::interact(id, place, kit::Sense::Click);
    const float hover = kit::animate_amount(kit::purpose_id(id, kit::Purpose::Hover), r.hovered, 0.14f);
    const float chosen = kit::animate_amount(kit::purpose_id(id, kit::Purpose::Selection), current, 0.14f);

    // A card enters from 10 points below its place and rises 2 above it under the pointer; shown 1
    // and hover 1 give -2.
    const float lift = (1 - shown) * 10 - 2 * hover;
    const ImRect card(place.Min + ImVec2(0, lift), place.Max + ImVec2(0, lift));
    // The preview is painted in the preset's own colours whichever palette is in force; only the
    // border below takes the theme's.
    const kit::PaletteColours& c = preset.colours;
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    kit::fill_rect(painter, card, kit::corner_radius(8, 12), c[kit::Slot::background].opaque());
    // The margins of 24 above and 40 below leave 68 of the card's 132 points for the panel, with
    // the accent bar over it and the name under it.
    const ImRect panel(card.Min + ImVec2(10, 24), card.Max - ImVec2(10, 40));
    kit::fill_rect(painter, panel, kit::corner_radius(4, 6), raised(c[kit::Slot::background]));
    kit::stroke_inside(painter, panel, kit::corner_radius(4, 6), 1.0f, c[kit::Slot::line].opaque());
    const ImVec2 bar(card.Min.x + 10, card.Min.y + 9);
    kit::fill_rect(painter, {bar, bar + ImVec2(30, 6)}, kit::corner_radius(2, 3),
                   c[kit::Slot::accent].opaque());
    const float small = kit::corner_radius(1, 2);
    const ImVec2 line1(panel.Min.x + 8, panel.Min.y + 8);
    kit::fill_rect(painter, {line1, line1 + ImVec2(panel.GetWidth() * 0.55f, 4)}, small,
                   c[kit::Slot::accent].opaque());
    // The second line starts 10 points under the first, which is 4 high, so it stands 22 below the
    // panel's top.
    const ImVec2 line2(line1.x, line1.y + 4 + 10);
    kit::fill_rect(painter, {line2, line2 + ImVec2(panel.GetWidth() * 0.35f, 4)}, small,
                   kit::scaled(c[kit::Slot::text].opaque(), 0.6f));
    // A mark 14 wide that starts 22 from the right edge leaves the same 8 point margin as the
    // lines have on the left.
    const ImVec2 mark(panel.Max.x - 22, panel.Min.y + 8);
    kit::fill_rect(painter, {mark, mark + ImVec2(14, 8)}, small, c[kit::Slot::accent_warm].opaque());

    paint_left_on(painter, card.Min.x + 10, card.Max.y - 22, preset.name, {kit::Family::Monospace, 12.0f},
                  c[kit::Slot::text].opaque());
    if (current) {
        paint_left_on(painter, card.Min.x + 10, card.Max.y - 9, "in use", {kit::Family::Proportional, 10.0f},
                      c[kit::Slot::accent].opaque());
    }

    // The card in use keeps the full accent, while a hovered one goes at most 60% of the way.
    // Taking the larger value means hovering the current card doesn't change its border colour.
    const float t = std::max(chosen, 0.6f * hover);
    const kit::Colour border =
        kit::blend(kit::theme_colour(kit::Slot::line), kit::theme_colour(kit::Slot::accent), t);
    // Only the choice thickens the border, from 1 to 2.5 points. It is stroked after the fills so
    // that they don't cover it.
    kit::stroke_inside(painter, card, kit::corner_radius(8, 12), 1.0f + 1.5f * chosen, border);

    if (r.hovered) {
        kit::show_pointing_hand();
        // The copy gives a terminated string for "%s", and passing it as an argument keeps a
        // percent sign in a description from being read as a format.
        const std::string description(preset.description);
        ImGui::SetTooltip("%s", description.c_str());
    }
    return r.clicked;
}

// A quieter line of text as wide as the view.
void paint_note(std::string_view text) {
    // The same width must go to the measuring and the painting, or the wrapped text would not
    // match the height reserved for it. The floor of 1 covers a view with no room left.
    const float width = std::max(1.0f, ImGui::GetContentRegionAvail().x);
    const kit::TextStyle style{kit::Family::Proportional, 12.0f};
    const ImVec2 size = kit::text_size(text, style, width);
    const kit::Response r = kit::reserve(0, size, kit::Sense::Hover);
    kit::paint_text(*ImGui::GetWindowDrawList(), r.rect.Min, text, style,
                    kit::scaled(kit::theme_colour(kit::Slot::text), 0.6f), width);
}

// Labels are matched to values by number, so they must stand in the order of the enumerators,
// counted from 0. Without a choice `value` is left alone and the result is false.
template <class Enum, std::size_t N>
bool choice_row(std::uint64_t id, const std::array<std::string_view, N>& labels, Enum& value) {
    const auto chosen = kit::segmented_choice(id, labels, static_cast<std::size_t>(value), 34);
    if (!chosen) return false;
    value = static_cast<Enum>(*chosen);
    return true;
}

// The row's switch is on while the rings move: it shows `calm` the other way round.
bool rings_toggle(bool& calm) {
    const ImVec2 start = ImGui::GetCursorScreenPos();
    // The switch works on an inverted copy, and `calm` is written back only on a flip: with calm
    // true the switch starts off, and turning it on stores false.
    bool on = !calm;
    const bool flipped = kit::toggle_switch("rings", on).changed;
    if (flipped) calm = !on;
    const kit::TextStyle style{kit::Family::Proportional, 14.0f};
    const std::string_view label = "Rings and telemetry lines moving behind the pages";
    const ImVec2 size = kit::text_size(label, style);
    // The label starts 46 points right of the switch's left edge and is centred on a 22 point
    // line; text 16 high would begin 3 points down.
    ImGui::SetCursorScreenPos({start.x + 40 + 6, start.y + (22 - size.y) / 2});
    const kit::Response r = kit::reserve(0, size, kit::Sense::Hover);
    kit::paint_text(*ImGui::GetWindowDrawList(), r.rect.Min, label, style,
                    kit::theme_colour(kit::Slot::text));
    // Back to the left edge under the 22 point line, so what follows doesn't depend on the label's
    // size.
    ImGui::SetCursorScreenPos({start.x, start.y + 22});
    return flipped;
}

// What one frame of the slider gave: whether the value moved, whether it is held, and its
// rectangle on the screen.
struct SizeChange {
    bool changed = false;
    bool dragging = false;
    ImRect slider;
};

SizeChange size_slider(float& zoom) {
    const ImVec2 start = ImGui::GetCursorScreenPos();
    double value = zoom;
    SizeChange result;
    // The 320 passed here comes back in the position of the percentage below, so the two must
    // change together.
    if (kit::stepped_slider(0x5122e, value, 0.8, 1.4, 0.05, 320)) {
        zoom = static_cast<float>(value);
        result.changed = true;
    }
    // These calls ask about the last item submitted, so they must come before the percentage
    // reserves its own.
    result.dragging = ImGui::IsItemActive();
    result.slider = {ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
    const kit::TextStyle style{kit::Family::Proportional, 14.0f};
    // Read after the slider has written `zoom`, so the figure shows this frame's value.
    const std::string percent = zoom_percent(zoom);
    const ImVec2 size = kit::text_size(percent, style);
    ImGui::SetCursorScreenPos({start.x + 320 + 10, start.y + (22 - size.y) / 2});
    const kit::Response r = kit::reserve(0, size, kit::Sense::Hover);
    kit::paint_text(*ImGui::GetWindowDrawList(), r.rect.Min, percent, style,
                    kit::theme_colour(kit::Slot::accent));
    ImGui::SetCursorScreenPos({start.x, start.y + 22});
    return result;
}

}  // namespace

// The whole name must match, with no trimming; a stored name that fits no preset leaves every card
// unmarked.
bool palette_is_current(std::string_view preset_name, std::string_view stored) {
    return equal_ignoring_ascii_case(preset_name, stored);
}

// Fields are copied one by one to spare the rest of the record, so a new look setting must be
// added here or the button will leave it as it was.
void reset_looks(kept::Settings& kept) {
    const kept::Settings defaults = kept::default_kept();
    kept.palette = defaults.palette;
    kept.zoom = defaults.zoom;
    kept.calm = defaults.calm;
    kept.monospace = defaults.monospace;
    kept.corners = defaults.corners;
    kept.motion = defaults.motion;
}

// Finds how many cards fit, evens them out over the lines, then stretches them to fill the row. At
// 500 points the row is 488, which takes three columns of 154.67 on two lines, 276 high in all.
PaletteRow palette_row(float available) {
    PaletteRow row;
    row.row_width = available - 12;
    const std::size_t count = row.lefts.size();
    // n cards need n × 150 + (n - 1) × 12 points, so adding one gap to the row lets each card
    // count as 162. A row of 1000 gives 6, cut to the five cards there are.
    const float fit = std::floor((row.row_width + k_card_gap) / (150.0f + k_card_gap));
    // Comparing before the cast keeps a negative or tiny width from being turned into an unsigned
    // number; it becomes one column.
    std::size_t columns = std::clamp<std::size_t>(fit > 1 ? static_cast<std::size_t>(fit) : 1, 1, count);
    // As even as the lines allow: three and two rather than four and one.
    const std::size_t lines = (count + columns - 1) / columns;
    // Dividing by the lines can only keep or lower the column count, so the cards still fit: four
    // columns need two lines, and two lines need only three.
    columns = (count + lines - 1) / lines;
    const auto n = static_cast<float>(columns);
    // The floor of 150 matters only when one column stands in a row narrower than that; the card
    // is then wider than the row.
    row.card_width = std::max((row.row_width - (n - 1) * k_card_gap) / n, 150.0f);
    for (std::size_t i = 0; i < count; ++i) {
        row.lefts[i] = static_cast<float>(i % columns) * (row.card_width + k_card_gap);
        row.tops[i] = static_cast<float>(i / columns) * (k_card_height + k_card_gap);
    }
    row.row_height = static_cast<float>(lines) * k_card_height + static_cast<float>(lines - 1) * k_card_gap;
    return row;
}

std::string zoom_percent(float zoom) {
    // Rounding is needed because 1.05f is stored slightly under 1.05: cutting the fraction would
    // show 104%.
    return fmt::format("{}%", std::lround(static_cast<double>(zoom) * 100.0));
}

// Draws the sections in order, each control writing straight into `kept`. `looks_changed` is
// assigned at the end on every call, so it speaks for this frame alone. `layout` may be null.
void draw_appearance(kept::Settings& kept, SettingsOutcome& outcome, AppearanceLayout* layout) {
    bool changed = false;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {8, 0});
    ImGui::PushID("appearance");

    // Each part stands in its own frame, so the rings and lines behind the page never cross its text.
    settings_section("PALETTE", [&] {
        // Taken before the Dummy moves the cursor, since the cards are placed from this corner.
        const ImVec2 top = ImGui::GetCursorScreenPos();
        // The frame's inner margin stands for the row's own right margin.
        const PaletteRow row = palette_row(ImGui::GetContentRegionAvail().x + 12);
        // Reserves the whole block at once; the cards are then laid over it by position and don't
        // move the cursor.
        ImGui::Dummy({std::max(1.0f, row.row_width), row.row_height});
        const std::vector<kit::Palette> presets = kit::palette_presets();
        // Bounded by both lists because `lefts` and the layout's cards hold five: a sixth preset
        // would not be drawn.
        for (std::size_t i = 0; i < presets.size() && i < row.lefts.size(); ++i) {
            const ImVec2 corner(top.x + row.lefts[i], top.y + row.tops[i]);
            const ImRect place(corner, corner + ImVec2(row.card_width, k_card_height));
            if (layout) layout->palette_cards[i] = place;
            if (palette_card(presets[i], i, place, palette_is_current(presets[i].name, kept.palette))) {
                kept.palette = std::string(presets[i].name);
                changed = true;
            }
        }
    });

    settings_section("CORNERS", [&] {
        paint_note("How round a panel, a button and a picture are.");
        space(6);
        // `|=` always runs its right side, so the row is drawn even when something above has
        // already changed.
        changed |= choice_row(0xc0, std::array<std::string_view, 3>{"Square", "Soft", "Round"}, kept.corners);
    });

    settings_section("MOVEMENT", [&] {
        paint_note(
            "Pages that slide in, lists that settle, the rings and lines behind the pages. Reduced keeps "
            "what explains something and drops the drift; off puts things where they end up.");
        space(6);
        changed |= choice_row(0x40, std::array<std::string_view, 3>{"Full", "Reduced", "Off"}, kept.motion);
        space(10);
        changed |= rings_toggle(kept.calm);
        space(6);
        paint_note(fmt::format(
            "They move only with Full movement, while the window has the focus and until {} seconds after "
            "you "
            "last used it, and are drawn again {} times a second; the rest of the time they stand still.",
            std::lround(ambient::k_ambient_rest_after_seconds),
            std::lround(1 / ambient::k_ambient_frame_seconds)));
    });

    settings_section("TYPEFACE", [&] {
        paint_note(
            "Clean sets sentences in a proportional face and keeps the engineer's monospace for "
            "headings and numbers. Monospace sets everything the way Lapwise does.");
        space(6);
        // A number stands in for the flag so that choice_row can index the labels: 0 is Clean, 1
        // is Monospace.
        std::size_t face = kept.monospace ? 1 : 0;
        if (choice_row(0xfa, std::array<std::string_view, 2>{"Clean", "Monospace"}, face)) {
            kept.monospace = face == 1;
            changed = true;
        }
    });

    settings_section("SIZE", [&] {
        paint_note(
            "Everything, larger or smaller \u2014 for a big screen across a room, or a small one "
            "close up.");
        space(6);
        const SizeChange size = size_slider(kept.zoom);
        changed |= size.changed;
        // Reported apart from the change, so a slider held still counts as dragging though its
        // value does not move.
        outcome.zoom_dragging = size.dragging;
        if (layout) {
            layout->size_slider_left = size.slider.Min.x;
            layout->size_slider_right = size.slider.Max.x;
            layout->size_slider_middle = size.slider.GetCenter().y;
        }
    });

    space(10);
    if (kit::secondary_button("Back to how it came", 240, 36).clicked) {
        // This runs after the controls are drawn, so they show the defaults from the next frame
        // on.
        reset_looks(kept);
        changed = true;
    }
    space(20);

    ImGui::PopID();
    ImGui::PopStyleVar();
    outcome.looks_changed = changed;
}

}  // namespace vd::settings
