/*
 * Works out the numbers and texts of the setup editor without drawing anything. Three maps keyed
 * by item key carry the state: `values` holds the loaded setup, `edits` the working numbers and
 * `compare_values` the other setup. Changes are measured between edits and loaded values,
 * differences between compared values and edits, both with the `k_setup_same` tolerance.
 * `settle_setup_tab` and `apply_suggestions` write to the state; the rest compute their answer
 * afresh from it on each call.
 */
#include "app/garage/setup_editor.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/number.h"
#include "kit/text.h"

namespace vd::app {

namespace {

// Null when there is no sheet or no item has the key. The pointer leads into `state.items`, so it
// must not outlive a change to that vector.
const ac::SetupItem* item_of(const GarageState& state, std::string_view key) {
    if (!state.items) return nullptr;
    for (const ac::SetupItem& item : *state.items)
        if (item.key == key) return &item;
    return nullptr;
}

// A key that `numbers` lacks counts as no difference.
bool differs(const SetupNumbers& numbers, const std::string& key, double number) {
    auto other = numbers.find(key);
    return other != numbers.end() && std::abs(number - other->second) > k_setup_same;
}

// Needs both an edit and a loaded value, so an edit with nothing loaded behind it never counts as
// a change.
bool edit_changed(const GarageState& state, const std::string& key) {
    auto edit = state.edits.find(key);
    auto loaded = state.values.find(key);
    return edit != state.edits.end() && loaded != state.values.end() &&
           std::abs(edit->second - loaded->second.value) > k_setup_same;
}

}  // namespace

SetupRange setup_range(const ac::SetupItem& item) {
    return {std::min(item.min, item.max), std::max(item.min, item.max)};
}

std::string setup_value_text(const ac::SetupItem& item, double x, bool taken_as_step) {
    if (taken_as_step) {
        std::int64_t index = 0;
        std::uint32_t steps = 0;
        // Without a positive step there is nothing to divide by, and the text stays "click 0 of
        // 0".
        if (item.step > 0) {
            double v = ac::snap_to_step(item, x);
            // Clicks are counted from `item.min` after snapping: 25 on a 20 to 30 item with step 1
            // gives (25 - 20) / 1 = 5 of 10.
            index = saturating_cast<std::int64_t>(std::round((v - item.min) / item.step));
            steps = static_cast<std::uint32_t>(
                std::clamp(std::round((item.max - item.min) / item.step), 0.0, 4294967295.0));
        }
        return fmt::format("click {} of {}", index, steps);
    }
    // The tolerance lets a step that is whole but for floating-point noise still count as whole. A
    // step of 1 prints "4", a step of 0.5 prints "3.5".
    if (std::abs(item.step - std::trunc(item.step)) < 0.000000001) return fmt::format("{:.0f}", x);
    return fmt::format("{:.1f}", x);
}

std::optional<double> current_setup_value(const GarageState& state, std::string_view key) {
    std::string k(key);
    if (auto edit = state.edits.find(k); edit != state.edits.end()) return edit->second;
    if (auto loaded = state.values.find(k); loaded != state.values.end()) return loaded->second.value;
    return std::nullopt;
}

// An edit may equal its loaded value, so the size of `edits` would overstate the count.
std::size_t changed_count(const GarageState& state) {
    std::size_t n = 0;
    for (const auto& [key, number] : state.edits)
        n += edit_changed(state, key);
    return n;
}

// Compares with `edits`, not with the loaded values, so the count follows the sliders.
std::size_t difference_count(const GarageState& state) {
    std::size_t n = 0;
    for (const auto& [key, number] : state.compare_values)
        n += differs(state.edits, key, number);
    return n;
}

std::vector<SetupTab> setup_tabs(const GarageState& state) {
    std::vector<SetupTab> tabs;
    if (!state.items) return tabs;
    for (const ac::SetupItem& item : *state.items) {
        if (!state.values.contains(item.key)) continue;
        auto tab =
            std::find_if(tabs.begin(), tabs.end(), [&](const SetupTab& t) { return t.tab == item.tab; });
        // `insert` may move the vector's storage, so the iterator is taken from its result before
        // the counts are added.
        if (tab == tabs.end()) tab = tabs.insert(tabs.end(), SetupTab{item.tab, 0, 0});
        tab->changed += edit_changed(state, item.key);
        if (auto compared = state.compare_values.find(item.key); compared != state.compare_values.end())
            tab->differences += differs(state.edits, item.key, compared->second);
    }
    return tabs;
}

void settle_setup_tab(GarageState& state, const std::vector<SetupTab>& tabs) {
    if (tabs.empty()) {
        state.tab.clear();
        return;
    }
    // The chosen tab can vanish when another setup holds no value for its items.
    bool present =
        std::any_of(tabs.begin(), tabs.end(), [&](const SetupTab& t) { return t.tab == state.tab; });
    if (!present) state.tab = tabs.front().tab;
}

std::string setup_tab_label(const SetupTab& tab) {
    std::string label = kit::sentence_case(tab.tab);
    if (tab.changed > 0) label = fmt::format("{}  \u00b7  {}", label, tab.changed);
    if (tab.differences > 0) label = fmt::format("{}  \u00b7  vs {}", label, tab.differences);
    return label;
}

void apply_suggestions(GarageState& state) {
    bool any_loaded = false;
    for (const PressureSuggestion& suggestion : state.suggestions) {
        const ac::SetupItem* item = item_of(state, suggestion.key);
        if (!item) continue;
        auto loaded = state.values.find(suggestion.key);
        if (loaded == state.values.end()) continue;
        any_loaded = true;
        // Starts from the loaded number, not the edit, so a second press adds nothing: 26.0 with
        // +0.5 is 26.5 each time. An earlier slider move on the same item is overwritten.
        state.edits[suggestion.key] = ac::snap_to_step(*item, loaded->second.value + suggestion.change);
    }
    // Asked after snapping, because a small change can round back to the loaded number: +0.06 on a
    // 0.5 step leaves 26.0 at 26.0.
    bool changed = std::any_of(state.suggestions.begin(), state.suggestions.end(),
                               [&](const PressureSuggestion& s) { return edit_changed(state, s.key); });
    if (changed)
        state.message =
            GarageMessage{"the engineer's change is in \u2014 save it as a new setup to drive on it", true};
    else if (any_loaded)
        state.message = GarageMessage{
            "the engineer's change is smaller than one click \u2014 the pressures stay as they are", false};
    else
        state.message = GarageMessage{
            "nothing to apply \u2014 this setup holds no value for the pressures the engineer named", false};
}

std::string suggestion_pieces(const GarageState& state) {
    std::string out;
    for (const PressureSuggestion& suggestion : state.suggestions) {
        const ac::SetupItem* item = item_of(state, suggestion.key);
        if (!item) continue;
        if (!out.empty()) out += "   \u00b7   ";
        out += fmt::format("{} {:+.1f}", item->name, suggestion.change);
    }
    return out;
}

std::string engineer_heading(const GarageState& state) {
    const std::string heading = "From your last session here";
    if (!state.notes) return heading;
    const std::int32_t best_ms = state.notes->best_ms;
    if (best_ms <= 0) return heading + "  \u00b7  best \u2014";
    const float seconds_total = static_cast<float>(best_ms) / 1000.0f;
    const float minutes = std::floor(seconds_total / 60.0f);
    // 102315 ms is 102.315 s, which splits into 1 minute and 42.315 s. The six-wide zero padding
    // below keeps 61005 ms as 1:01.005.
    const float seconds = std::fmod(seconds_total, 60.0f);
    return fmt::format("{}  \u00b7  best {}:{:06.3f}", heading, static_cast<int>(minutes), seconds);
}

std::string setup_footer_hint(std::size_t changed) {
    if (changed > 0) return fmt::format("{} changed \u2014 saved as a new setup, beside this one.", changed);
    return "Move anything \u2014 the setup on disk is not touched until you save.";
}

}  // namespace vd::app
