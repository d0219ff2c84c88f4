/*
 * Draws the presets view: a row to name and save the present choice, then the list of kept ones
 * with USE and FORGET. Each press goes through `ask_for_preset`, which clears the three request
 * fields of the shared `SettingsOutcome` before setting one, so the outcome holds at most one
 * request. Nothing is saved or deleted here; the caller reads the outcome and acts. Rows are
 * placed by hand with absolute cursor positions, and each ends by returning to its origin and
 * reserving its height, so the next row starts below it.
 */
#include "app/settings/presets.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <fmt/format.h>

#include "app/settings/rows.h"
#include "base/text.h"
#include "kit/text.h"
#include "kit/text_block.h"
#include "kit/theme.h"
#include "kit/widget.h"

namespace vd::settings {

namespace {

constexpr std::string_view k_separator = "  \u00b7  ";
constexpr kit::TextStyle k_name_style{kit::Family::Proportional, 14.0f};
constexpr kit::TextStyle k_summary_style{kit::Family::Proportional, 12.0f};
constexpr kit::TextStyle k_label_style{kit::Family::Proportional, 12.0f};

// The CALL IT row: label, field, SAVE. True when SAVE was pressed.
bool call_it_row(std::string& name_text) {
    const float available = ImGui::GetContentRegionAvail().x;
    const float labels = label_column_width(available);
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float height = 34;
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    kit::paint_text_centred(painter, {origin.x + labels / 2, origin.y + height / 2}, "CALL IT", k_label_style,
                            kit::theme_colour(kit::Slot::accent));
    // Measured in the same face and size that `action_button` uses, so the width set aside is the
    // width drawn.
    const float button = action_button_width(kit::text_size("SAVE", {kit::Family::Display, 14.56f}).x);
    // Sets aside the button and an 8 point gap, but at least 160 points. A button at its minimum
    // of 120 would need 128, so 160 applies.
    const float width = field_width(available - labels, button + 8 > 160 ? button + 8 : 160);
    ImGui::SetCursorScreenPos({origin.x + labels, origin.y + (height - 26) / 2});
    text_field("CALL IT", "spa evening", name_text, width, false);
    ImGui::SetCursorScreenPos({origin.x + labels + width + 8, origin.y});
    const bool pressed = action_button("SAVE", true).clicked;
    // The items above left the cursor wherever the last one ended. Going back to the origin and
    // reserving the full height makes the layout advance by exactly one row.
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy({1, height});
    ImGui::Dummy({0, 6});
    return pressed;
}

// One kept preset: name, summary, then USE and FORGET from the right end.
std::optional<PresetPress> preset_row(const kept::Preset& preset, std::size_t index) {
    // Every row has buttons with the same labels; the index keeps their ids apart.
    ImGui::PushID(static_cast<int>(index));
    const float available = ImGui::GetContentRegionAvail().x;
    const float labels = label_column_width(available);
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float height = 34;
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    const std::string name = kit::shown_text(preset.name);
    // The 4 points held back keep a long centred name from touching the summary beside it.
    const std::string fitted_name = kit::fit_one_line(
        name, labels - 4, [](std::string_view t) { return kit::text_size(t, k_name_style).x; });
    kit::paint_text_centred(painter, {origin.x + labels / 2, origin.y + height / 2}, fitted_name,
                            k_name_style, kit::theme_colour(kit::Slot::accent));

    const float display = 14.56f;
    const float forget = action_button_width(kit::text_size("FORGET", {kit::Family::Display, display}).x);
    const float use = action_button_width(kit::text_size("USE", {kit::Family::Display, display}).x);
    const float right = origin.x + available;
    // Laid out from the right edge inwards. With 600 points available, a 190 point label column
    // and both buttons at 120, USE starts at 600 - 120 - 6 - 120 = 354 and the summary gets 354 -
    // 12 - 190 = 152 points. In a narrow window that difference can fall below zero, hence the
    // clamp.
    const float buttons_left = right - forget - 6 - use;
    const float summary_width = std::max(0.0f, buttons_left - 12 - (origin.x + labels));
    const std::string summary =
        kit::fit_one_line(kit::shown_text(preset_summary(preset.what)), summary_width,
                          [](std::string_view t) { return kit::text_size(t, k_summary_style).x; });
    const ImVec2 summary_size = kit::text_size(summary, k_summary_style);
    kit::paint_text(painter, {origin.x + labels + 6, origin.y + (height - summary_size.y) / 2}, summary,
                    k_summary_style, kit::theme_colour(kit::Slot::text));

    std::optional<PresetPress> press;
    ImGui::SetCursorScreenPos({buttons_left, origin.y});
    if (action_button("USE", true).clicked) press = PresetPress::Use;
    ImGui::SetCursorScreenPos({right - forget, origin.y});
    if (action_button("FORGET", false).clicked) press = PresetPress::Forget;
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy({1, height});
    ImGui::Dummy({0, 8});
    ImGui::PopID();
    return press;
}

}  // namespace

// Parts are added only if chosen. A layout is appended only behind its circuit, so a plan with a
// layout but no circuit does not show it.
std::string preset_summary(const kept::SessionPlan& plan) {
    std::string text = plan.car;
    if (!plan.track.empty()) {
        if (!text.empty()) text += k_separator;
        text += plan.track;
        if (!plan.track_config.empty()) text += " " + plan.track_config;
    }
    // The separator is added even when nothing precedes it, so an hour alone reads as the
    // separator followed by "14:00".
    if (plan.hour) text += fmt::format("{}{:02}:00", k_separator, *plan.hour);
    if (text.empty()) return "nothing was chosen when this was saved";
    return text;
}

void ask_for_preset(SettingsOutcome& outcome, PresetPress press, const kept::Preset* preset,
                    std::string_view name) {
    // Clearing all three first is what makes the last press win; setting only the new field would
    // leave two requests standing.
    outcome.use_plan.reset();
    outcome.save_preset_as.reset();
    outcome.forget_preset.reset();
    switch (press) {
        case PresetPress::Save:
            outcome.save_preset_as = std::string(name);
            break;
        case PresetPress::Forget:
            outcome.forget_preset = std::string(name);
            break;
        case PresetPress::Use:
            // Without a preset there is no plan to hand over, and the outcome is left with no
            // request at all.
            if (preset) outcome.use_plan = preset->what;
            break;
    }
}

void press_save(std::string_view name_text, SettingsOutcome& outcome) {
    const std::string_view trimmed = trim(name_text);
    // A blank name returns before `ask_for_preset`, so a request already in the outcome also
    // stays.
    if (!trimmed.empty()) ask_for_preset(outcome, PresetPress::Save, nullptr, trimmed);
}

void draw_presets(std::string& name_text, std::span<const kept::Preset> presets, bool car_chosen,
                  SettingsOutcome& outcome) {
    settings_section("SAVE WHAT IS CHOSEN NOW", [&] {
        if (call_it_row(name_text)) press_save(name_text, outcome);
        // Only a notice: SAVE stays pressable, and such a preset gets the summary text for an
        // empty plan.
        if (!car_chosen) warning_text("Nothing is chosen yet \u2014 pick a car and a circuit first.");
        hint_text(
            "The car, the livery, the circuit and its layout, the hour, the weather, the temperature and "
            "the grip. Saving under a name that is already used replaces it.");
    });
    settings_section("SAVED", [&] {
        if (presets.empty()) {
            hint_text(
                "None yet. A preset is what the launcher already remembers after a drive, kept under a name "
                "so a second one does not overwrite the first.");
            return;
        }
        for (std::size_t i = 0; i < presets.size(); ++i) {
            // Rows are handled in list order, so if two reported a press in one frame the lower
            // one would stand.
            if (auto press = preset_row(presets[i], i))
                ask_for_preset(outcome, *press, &presets[i], presets[i].name);
        }
    });
}

}  // namespace vd::settings
