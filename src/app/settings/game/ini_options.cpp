// Vector arithmetic on the toolkit's points.
#define IMGUI_DEFINE_MATH_OPERATORS

#include "app/settings/game/ini_options.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "kit/card.h"
#include "kit/motion.h"
#include "kit/text_block.h"
#include "kit/theme.h"
#include "kit/widget.h"

namespace vd::settings {

namespace {

using Choices = std::vector<ac::IniChoice>;

// Having a list of choices is what makes a row a card of chips; ini_row_view and the drawing code
// both branch on it.
IniRow choice_row(std::string section, std::string key, std::string label, std::string description,
                  Choices choices) {
    return {std::move(section), std::move(key), std::move(label), std::move(description), std::move(choices)};
}

// The empty choices mark an on/off row, which is read as on for "1" and written as "0" or "1".
IniRow switch_row(std::string section, std::string key, std::string label, std::string description) {
    return {std::move(section), std::move(key), std::move(label), std::move(description), std::nullopt};
}

// A preset from one value per key, the keys in writing order.
IniPreset preset(std::string name, std::string description,
                 std::span<const std::pair<std::string_view, std::string_view>> keys,
                 std::span<const std::string_view> values) {
    // The loop counts keys and takes the value at the same index unchecked, so values must be at
    // least as long as keys. The texts are copied into strings, which lets callers pass arrays
    // that end with their own scope.
    IniPreset out{std::move(name), std::move(description), {}};
    for (std::size_t i = 0; i < keys.size(); ++i)
        out.values.push_back(
            {std::string(keys[i].first), std::string(keys[i].second), std::string(values[i])});
    return out;
}

}  // namespace

// Built on the first call and kept for the rest of the program, so the returned span and
// references into it stay valid. The order here is the order of the cards on screen.
std::span<const IniRow> aids_rows() {
    static const std::vector<IniRow> rows = [] {
        // The middle value "1" differs from "2" for these two aids: the Pro and Club presets write
        // "1", Learning writes "2".
        const Choices factory = {{"0", "Off"}, {"1", "Factory"}, {"2", "On"}};
        const Choices real = {{"0", "Off"}, {"1", "Real"}};
        return std::vector<IniRow>{
            choice_row("ASSISTS", "ABS", "ABS", "Wheels that do not lock under braking.", factory),
            choice_row("ASSISTS", "TRACTION_CONTROL", "Traction control",
                       "Wheels that do not spin on the throttle.", factory),
            choice_row("ASSISTS", "STABILITY_CONTROL", "Stability control", "The car caught before it spins.",
                       {{"0", "Off"}, {"25", "25%"}, {"50", "50%"}, {"100", "100%"}}),
            switch_row("ASSISTS", "AUTO_CLUTCH", "Automatic clutch", "No clutch pedal needed to pull away."),
            switch_row("ASSISTS", "AUTO_BLIP", "Automatic throttle blip",
                       "Downshifts that do not upset the car."),
            switch_row("ASSISTS", "AUTO_SHIFTER", "Automatic gearbox", "The game changes gear for you."),
            switch_row("ASSISTS", "IDEAL_LINE", "Racing line",
                       "The line drawn on the road, with braking points."),
            choice_row("ASSISTS", "DAMAGE", "Damage", "How much a crash hurts the car.",
                       {{"0", "Off"}, {"50", "50%"}, {"100", "Real"}}),
            choice_row("ASSISTS", "TYRE_WEAR", "Tyre wear", "Tyres that wear as they would.", real),
            choice_row("ASSISTS", "FUEL_RATE", "Fuel use", "Fuel that runs down as it would.", real),
            switch_row("ASSISTS", "TYRE_BLANKETS", "Tyre blankets", "Tyres warm when you leave the pits."),
        };
    }();
    return rows;
}

// Tyre blankets have a row but no place in these presets, so pressing one leaves that setting
// alone, and changing it does not end a preset's being in use.
std::span<const IniPreset> aids_presets() {
    static const std::vector<IniPreset> presets = [] {
        // The arrays below are matched to these keys by position alone. The eighth key is DAMAGE,
        // so the eighth value gives "100" for Pro, "50" for Club and "0" for Learning. Adding or
        // moving a key means doing the same in all three arrays.
        constexpr std::pair<std::string_view, std::string_view> keys[] = {
            {"ASSISTS", "ABS"},         {"ASSISTS", "TRACTION_CONTROL"}, {"ASSISTS", "STABILITY_CONTROL"},
            {"ASSISTS", "AUTO_CLUTCH"}, {"ASSISTS", "AUTO_BLIP"},        {"ASSISTS", "AUTO_SHIFTER"},
            {"ASSISTS", "IDEAL_LINE"},  {"ASSISTS", "DAMAGE"},           {"ASSISTS", "TYRE_WEAR"},
            {"ASSISTS", "FUEL_RATE"},
        };
        // Each value used in these arrays is also offered by its row in aids_rows(), so after a
        // preset is written the choice cards light a normal chip and show no extra one.
        constexpr std::string_view pro[] = {"1", "1", "0", "0", "0", "0", "0", "100", "1", "1"};
        constexpr std::string_view club[] = {"1", "1", "0", "1", "1", "0", "0", "50", "1", "1"};
        constexpr std::string_view learning[] = {"2", "2", "50", "1", "1", "1", "1", "0", "0", "0"};
        return std::vector<IniPreset>{
            preset("Pro", "The car as it was built, and everything real.", keys, pro),
            preset("Club", "The car's own aids, and the fiddly parts done for you.", keys, club),
            preset("Learning", "Every aid on, and the line to follow.", keys, learning),
        };
    }();
    return presets;
}

// The keys are spread over four sections, so a row is looked up by section and key together.
// Callers may also pick rows by index, which makes the order part of what they rely on.
std::span<const IniRow> video_rows() {
    static const std::vector<IniRow> rows = [] {
        // Off is "1" here, while texture filtering below has its own list because its off value is
        // "0" and it goes on to 16.
        const Choices times = {{"1", "Off"}, {"2", "2×"}, {"4", "4×"}, {"8", "8×"}};
        // The frame limit is stored as the length of one frame in milliseconds, 1000 divided by
        // the rate: 1000 / 60 gives 16.6667 and 1000 / 144 gives 6.94444. A new rate needs its
        // value worked out the same way.
        return std::vector<IniRow>{
            switch_row("VIDEO", "FULLSCREEN", "Full screen", "The whole screen, or a window."),
            switch_row("VIDEO", "VSYNC", "Vertical sync", "No tearing, at the cost of a frame of delay."),
            choice_row("VIDEO", "FPS_CAP_MS", "Frame limit", "The most frames a second the game will draw.",
                       {{"0", "None"},
                        {"16.6667", "60"},
                        {"11.1111", "90"},
                        {"8.33333", "120"},
                        {"6.94444", "144"},
                        {"6.06061", "165"}}),
            choice_row("VIDEO", "AASAMPLES", "Anti-aliasing",
                       "Smoother edges, for a share of the frame rate.", times),
            choice_row("VIDEO", "ANISOTROPIC", "Texture filtering", "Sharper tarmac into the distance.",
                       {{"0", "Off"}, {"2", "2×"}, {"4", "4×"}, {"8", "8×"}, {"16", "16×"}}),
            choice_row("VIDEO", "SHADOW_MAP_SIZE", "Shadows", "How fine the shadows are.",
                       {{"512", "Low"}, {"1024", "Medium"}, {"2048", "High"}, {"4096", "Ultra"}}),
            choice_row("ASSETTOCORSA", "WORLD_DETAIL", "World detail", "How much of the scenery is drawn.",
                       {{"0", "Min"},
                        {"1", "Low"},
                        {"2", "Medium"},
                        {"3", "High"},
                        {"4", "Very high"},
                        {"5", "Max"}}),
            switch_row("POST_PROCESS", "ENABLED", "Post-processing", "Bloom, glare and the colour filter."),
            switch_row("MIRROR", "HQ", "Detailed mirrors", "Mirrors drawn at full detail."),
        };
    }();
    return rows;
}

// Full screen, vertical sync and the frame limit are left out, so a preset changes how the picture
// looks but keeps how it is shown and how fast it may run.
std::span<const IniPreset> video_presets() {
    static const std::vector<IniPreset> presets = [] {
        constexpr std::pair<std::string_view, std::string_view> keys[] = {
            {"VIDEO", "AASAMPLES"},           {"VIDEO", "ANISOTROPIC"},    {"VIDEO", "SHADOW_MAP_SIZE"},
            {"ASSETTOCORSA", "WORLD_DETAIL"}, {"POST_PROCESS", "ENABLED"}, {"MIRROR", "HQ"},
        };
        // Values follow the order of the keys above: "1024" is third, so it goes to
        // SHADOW_MAP_SIZE. They too must stay among the choices of video_rows(), or the card would
        // show an extra chip after the preset is applied.
        constexpr std::string_view performance[] = {"1", "4", "1024", "3", "0", "0"};
        constexpr std::string_view balanced[] = {"2", "8", "2048", "4", "1", "0"};
        constexpr std::string_view quality[] = {"4", "16", "4096", "5", "1", "1"};
        return std::vector<IniPreset>{
            preset("Performance", "Every frame the machine can give.", keys, performance),
            preset("Balanced", "A good picture, and a steady frame rate.", keys, balanced),
            preset("Quality", "The best the game can look.", keys, quality),
        };
    }();
    return presets;
}

// ---- what a row shows ----

IniRowView ini_row_view(const IniRow& row, std::string_view text) {
    // Worked out afresh from the text on each call, with no memory of earlier presses: a card
    // changes once the text it is given has changed. For a choice row at most one of selected and
    // extra_chip is filled.
    IniRowView view;
    const std::optional<std::string> value = ac::ini_get(text, row.section, row.key);
    view.set = value.has_value();
    if (!row.choices) {
        // Only the exact text "1" is on: "1.0" or "on" read as something the game may not take for on.
        view.on = value && trim(*value) == "1";
        view.value_line = value ? ac::ini_value_label(std::nullopt, *value) : std::string(k_not_set_line);
        return view;
    }
    // A choice row whose key is missing lights no chip and gets no extra one, so pressing any of
    // its chips writes a value.
    if (!value) return view;
    const Choices& choices = *row.choices;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        // The first match wins, so if two choices counted as equal the later one could not be
        // shown as selected.
        if (ac::ini_values_equal(*value, choices[i].value)) {
            view.selected = i;
            return view;
        }
    }
    // The value fits none of the choices. SHADOW_MAP_SIZE=3072, for example, leaves selected empty
    // and gives a chip reading "3072", so the player sees what the file holds instead of a card
    // with nothing lit.
    view.extra_chip = std::string(trim(*value));
    return view;
}

// Nothing to write for an on/off row, for an index past the end or for the chip already lit. An
// empty selected equals no index, so with the key missing even chip 0 gives its value.
std::optional<std::string> ini_chip_press(const IniRow& row, const IniRowView& view, std::size_t index) {
    if (!row.choices || index >= row.choices->size() || view.selected == index) return std::nullopt;
    return (*row.choices)[index].value;
}

// A missing key and any value other than "1" count as off, so the first press on them writes "1".
std::string ini_switch_press(const IniRowView& view) {
    return view.on ? "0" : "1";
}

// A missing key counts as different, even where the game's own default might be the same. One
// option changed by hand is therefore enough to end the preset's being in use.
bool preset_in_use(const IniPreset& preset, std::string_view text) {
    return std::ranges::all_of(preset.values, [&](const IniValue& v) {
        const std::optional<std::string> held = ac::ini_get(text, v.section, v.key);
        return held && ac::ini_values_equal(*held, v.value);
    });
}

// ---- where the cards go ----

IniGrid ini_grid(float available_width, std::size_t rows) {
    IniGrid grid;
    const float w = available_width - 8.0f;
    // n columns have n - 1 gaps between them; adding one gap to the width lets each column be
    // counted together with a gap, at least 344 for the pair. With w + gap = 1000 that is 2
    // columns, each 500 with its gap. A narrower space still gets one column, which then shrinks
    // below that size.
    grid.columns = std::max(1, static_cast<int>(std::floor((w + k_ini_gap) / 344.0f)));
    grid.column_width =
        (w - static_cast<float>(grid.columns - 1) * k_ini_gap) / static_cast<float>(grid.columns);
    // Division rounded up, so a last line that is not full still counts: 9 rows in 2 columns give
    // (9 + 1) / 2 = 5 lines. No rows give 0 lines and no height.
    grid.lines = static_cast<int>((rows + static_cast<std::size_t>(grid.columns) - 1) /
                                  static_cast<std::size_t>(grid.columns));
    grid.height = static_cast<float>(grid.lines) * k_ini_line_pitch;
    return grid;
}

// Cells fill from left to right, then down: in 3 columns index 4 is the second column of the
// second line. The offsets are from the grid's top left corner, and the caller adds its place on
// screen. The grid must have at least one column, as ini_grid ensures.
std::pair<float, float> ini_grid_cell(const IniGrid& grid, std::size_t index) {
    const auto columns = static_cast<std::size_t>(grid.columns);
    return {static_cast<float>(index % columns) * (grid.column_width + k_ini_gap),
            static_cast<float>(index / columns) * k_ini_line_pitch};
}

// ---- drawing ----

namespace {

using kit::Colour;
using kit::Slot;

Colour text_colour(float strength = 1.0f) {
    return kit::scaled(kit::theme_colour(Slot::text), strength);
}

// The card's rectangle as it slides 10 points up into place, and the opacity it fades in with.
struct Entering {
    // Already moved by the slide. Cards that take presses use it for the press area as well as the
    // painting, so the two stay together while the card is moving.
    ImRect rect;
    float opacity = 1.0f;
};
// At e = 0 the card is 10 points low and invisible, at 1 it is in place and opaque. The id must
// differ between cards, since the progress is asked for under it.
Entering entering(ImGuiID id, float delay, const ImRect& rect) {
    const float e = motion::appear(id, delay);
    const ImVec2 drop(0.0f, (1.0f - e) * 10.0f);
    return {ImRect(rect.Min + drop, rect.Max + drop), e};
}

void paint_row_texts(ImDrawList& painter, const ImRect& card, const IniRow& row) {
    kit::paint_text(painter, card.Min + ImVec2(18, 22), row.label, {kit::Family::Proportional, 15.5f},
                    text_colour());
    constexpr float size = 11.5f;
    // The text starts 18 points in and is 110 narrower than the card, so it ends 92 from the right
    // edge. The switch begins 61 from that edge, which leaves 31 points between them.
    kit::paint_wrapped_text(painter, card.Min.x + 18, card.Min.y + 44 + size * 0.5f, row.description, size,
                            text_colour(0.5f), card.GetWidth() - 110.0f);
}

// The 42 x 24 switch of an on/off card, centred 40 points in from the right and 30 down.
void paint_switch(ImDrawList& painter, const ImRect& card, float on) {
    const ImVec2 centre(card.Max.x - 40.0f, card.Min.y + 30.0f);
    const ImRect track(centre - ImVec2(21, 12), centre + ImVec2(21, 12));
    const Colour accent = kit::theme_colour(Slot::accent);
    kit::fill_rect(painter, track, 12.0f,
                   kit::blend(kit::scaled(kit::theme_colour(Slot::line), 0.8f), accent, on));
    // The knob's centre moves from 12 to 30 points along the 42-point track, 12 from either end.
    // As on is an animated amount, values in between place it, and tint the track, partway.
    const ImVec2 knob(track.Min.x + 12.0f + 18.0f * on, centre.y);
    painter.AddCircleFilled(knob, 9.0f, kit::paint_colour(kit::theme_colour(Slot::background)));
}

// The card of an on/off row: the whole card is the switch. The value to write when pressed.
std::optional<std::string> switch_card(ImDrawList& painter, const ImRect& card, const IniRow& row,
                                       const IniRowView& view, std::size_t index) {
    // The press is read before painting because the surface needs to know about hovering.
    const ImGuiID id = kit::widget_id(index);
    const kit::Response r = kit::interact(id, card, kit::Sense::Click);
    kit::animated_card_surface(painter, card, r.hovered, index);
    ImGui::RenderNavHighlight(card, id);
    if (r.hovered) kit::show_pointing_hand();
    paint_row_texts(painter, card, row);
    // The movement has an id of its own, derived from the card's, so it does not share state with
    // other animations of the same card.
    paint_switch(painter, card,
                 kit::animate_amount(kit::purpose_id(id, kit::Purpose::Selection), view.on, 0.14f));
    const Colour line_colour = view.on ? kit::theme_colour(Slot::accent) : text_colour(0.4f);
    kit::paint_text(painter, card.Min + ImVec2(18, 74), view.value_line, {kit::Family::Proportional, 11.5f},
                    line_colour);
    // The card is not switched here: the caller gets the new value, and the switch moves once the
    // view is built from text that holds it.
    if (!r.clicked) return std::nullopt;
    return ini_switch_press(view);
}

}  // namespace

std::optional<std::string> ini_choice_chips(const IniRow& row, const IniRowView& view) {
    if (!row.choices) return std::nullopt;
    std::optional<std::string> pressed;
    const Choices& choices = *row.choices;
    // Goes on after a press so that the whole line is drawn in that frame too.
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (i > 0) ImGui::SameLine(0.0f, 6.0f);
        // The index keeps the ids apart, so two chips with the same label would still be two
        // widgets.
        ImGui::PushID(static_cast<int>(i));
        if (kit::choice_chip(choices[i].label, view.selected == i).clicked) {
            // Pressing the chip already lit gives no value here, which spares the file a needless
            // write.
            if (auto value = ini_chip_press(row, view, i)) pressed = std::move(value);
        }
        ImGui::PopID();
    }
    if (view.extra_chip) {
        // The file's own value, shown as it is; pressing it changes nothing.
        ImGui::SameLine(0.0f, 6.0f);
        // A text id, so that it stays apart from the numbered ids of the choices.
        ImGui::PushID("extra");
        kit::choice_chip(*view.extra_chip, true);
        ImGui::PopID();
    }
    return pressed;
}

std::optional<std::pair<IniRow, std::string>> draw_ini_option_rows(std::string_view table_key,
                                                                   std::span<const IniRow> rows,
                                                                   std::string_view text) {
    // Both ends are passed because a string_view need not end in a zero. The key keeps the cards
    // of two tables in one window from sharing ids.
    ImGui::PushID(table_key.data(), table_key.data() + table_key.size());
    const IniGrid grid = ini_grid(ImGui::GetContentRegionAvail().x, rows.size());
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImDrawList& painter = *ImGui::GetWindowDrawList();

    // Holds a copy of the row, so the result does not depend on the caller's span. Should two
    // cards report in one frame, the later replaces the earlier.
    std::optional<std::pair<IniRow, std::string>> chosen;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const IniRow& row = rows[i];
        const auto [dx, dy] = ini_grid_cell(grid, i);
        // Places are counted from the saved origin and not from the cursor, which the chips move
        // as they are laid out.
        const ImRect placed(origin + ImVec2(dx, dy),
                            origin + ImVec2(dx + grid.column_width, dy + k_ini_card_height));
        ImGui::PushID(static_cast<int>(i));
        // Each card starts 0.03 after the one before, so the grid comes in as a wave: the tenth
        // card waits 0.27.
        const Entering in = entering(ImGui::GetID("in"), 0.03f * static_cast<float>(i), placed);
        // Needs its name: an unnamed object would end on this line, before the card it fades is
        // painted.
        const kit::OpacityScope fade(in.opacity);
        const IniRowView view = ini_row_view(row, text);
        std::optional<std::string> value;
        if (row.choices) {
            kit::paint_card_surface(painter, in.rect, 0.0f);
            paint_row_texts(painter, in.rect, row);
            const ImRect area(in.rect.Min + ImVec2(14, 60), in.rect.Max - ImVec2(14, 8));
            // Chips that run past the card are cut at its inner edge instead of covering the
            // neighbour. The last argument also keeps the clip already in force, so a card
            // scrolled partly out of view stays inside its window.
            ImGui::PushClipRect(area.Min, area.Max, true);
            ImGui::SetCursorScreenPos(area.Min);
            value = ini_choice_chips(row, view);
            ImGui::PopClipRect();
        } else {
            value = switch_card(painter, in.rect, row, view, i);
        }
        if (value) chosen.emplace(row, std::move(*value));
        ImGui::PopID();
    }

    // The cards were placed by hand, so the layout has to be told how much room they took. Going
    // back to the origin and adding an empty item of the grid's height puts what follows below the
    // cards and makes scrolling reach them.
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy(ImVec2(ImGui::GetContentRegionAvail().x - 8.0f, grid.height));
    ImGui::PopID();
    return chosen;
}

std::optional<IniPreset> draw_ini_presets(std::string_view table_key, std::span<const IniPreset> presets,
                                          std::string_view text) {
    ImGui::PushID(table_key.data(), table_key.data() + table_key.size());
    const float w = ImGui::GetContentRegionAvail().x - 8.0f;
    // Room for three cards and the two 14-point gaps between them: a width of 928 gives cards of
    // 300 starting at 0, 314 and 628. A fourth preset would land outside the width.
    const float card_width = (w - 28.0f) / 3.0f;
    constexpr float card_height = 84.0f;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    const Colour accent = kit::theme_colour(Slot::accent);
    const Colour warm = kit::theme_colour(Slot::accent_warm);

    std::optional<IniPreset> chosen;
    for (std::size_t i = 0; i < presets.size(); ++i) {
        const IniPreset& p = presets[i];
        const float x = static_cast<float>(i) * (card_width + 14.0f);
        ImGui::PushID(static_cast<int>(i));
        const ImGuiID id = ImGui::GetID("preset");
        const Entering in =
            entering(ImGui::GetID("in"), 0.05f * static_cast<float>(i),
                     ImRect(origin + ImVec2(x, 0), origin + ImVec2(x + card_width, card_height)));
        const kit::OpacityScope fade(in.opacity);
        const ImRect& card = in.rect;
        const kit::Response r = kit::interact(id, card, kit::Sense::Click);
        kit::animated_card_surface(painter, card, r.hovered, i);
        ImGui::RenderNavHighlight(card, id);
        if (r.hovered) kit::show_pointing_hand();

        // Rising bars: one lit for the first preset, two for the second, three for the third.
        for (int bar = 0; bar < 3; ++bar) {
            // Heights of 6, 10 and 14 points standing on one base line. The number lit comes from
            // the preset's place in the list, so the lists must run from the lightest to the
            // fullest.
            const float height = 6.0f + 4.0f * static_cast<float>(bar);
            const ImVec2 base = card.Min + ImVec2(16.0f + 6.0f * static_cast<float>(bar), 26.0f);
            const bool lit = static_cast<std::size_t>(bar) <= i;
            kit::fill_rect(painter, ImRect(base - ImVec2(0, height), base + ImVec2(4, 0)), 1.0f,
                           lit ? accent : kit::scaled(kit::theme_colour(Slot::line), 0.6f));
        }
        kit::paint_text(painter, card.Min + ImVec2(16, 34), p.name, {kit::Family::Proportional, 15.5f},
                        text_colour());
        constexpr float size = 11.5f;
        kit::paint_wrapped_text(painter, card.Min.x + 16, card.Min.y + 60 + size * 0.5f, p.description, size,
                                text_colour(0.5f), card_width - 36.0f);

        // Judged from the file's text and not from the last press, so the mark is also right after
        // a restart or after options were set one by one.
        const bool in_use = preset_in_use(p, text);
        const float outline = kit::animate_amount(kit::purpose_id(id, kit::Purpose::Selection), in_use, 0.2f);
        // The amount fades both ways, so the outline and its label go on being painted for a
        // moment after the preset stops being in use.
        if (outline > 0.0f) {
            kit::stroke_inside(painter, card, kit::corner_radius(8, 12), 1.5f, kit::scaled(warm, outline));
            constexpr kit::TextStyle small{kit::Family::Proportional, 11.0f};
            // Measured first so that the label can end 16 points from the card's right edge.
            const ImVec2 label = kit::text_size("IN USE", small);
            kit::paint_text(painter, ImVec2(card.Max.x - 16.0f - label.x, card.Min.y + 14.0f), "IN USE",
                            small, kit::scaled(warm, outline));
        }
        // A preset already in use gives nothing to write. Otherwise a copy goes back to the
        // caller, which does the writing.
        if (r.clicked && !in_use) chosen = p;
        ImGui::PopID();
    }

    // One line of cards placed by hand: the empty item claims its room in the layout, or what
    // follows would be drawn over it.
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy(ImVec2(w, card_height));
    ImGui::PopID();
    return chosen;
}

}  // namespace vd::settings
