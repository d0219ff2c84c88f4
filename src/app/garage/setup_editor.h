#pragma once

// The setup editor: the loaded setup's values tab by tab, each on a slider that moves in the item's
// steps, the engineer's pressure changes with "Apply", and "Save as new". The file on disk is never
// changed; the editor works on the garage's working numbers.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/garage/garage_data.h"

namespace vd::app {

// Numbers closer than this are the same setting.
inline constexpr double k_setup_same = 0.000001;

// The range a slider covers: the smaller and the larger bound, whichever way the sheet wrote them.
struct SetupRange {
    double lo = 0;
    double hi = 0;
};
SetupRange setup_range(const ac::SetupItem& item);

// How a value reads: "click {index} of {steps}" for an item the file keeps as a step index, else the
// number with no decimals for a whole step and one otherwise.
std::string setup_value_text(const ac::SetupItem& item, double x, bool taken_as_step);

// The working number of an item: its edit, else its loaded value.
std::optional<double> current_setup_value(const GarageState& state, std::string_view key);

// Working numbers that differ from the loaded ones; compared numbers that differ from the working ones.
std::size_t changed_count(const GarageState& state);
std::size_t difference_count(const GarageState& state);

struct SetupTab {
    std::string tab;
    std::size_t changed = 0;
    std::size_t differences = 0;
};
// The tabs of the items the loaded setup has values for, in sheet order, with their counts.
std::vector<SetupTab> setup_tabs(const GarageState& state);
// Keeps `tab` among the tabs: the first tab when it is not, empty when there is none.
void settle_setup_tab(GarageState& state, const std::vector<SetupTab>& tabs);
// "Tyres", "Tyres  ·  2", "Tyres  ·  2  ·  vs 1".
std::string setup_tab_label(const SetupTab& tab);

// "Apply": each suggested change added to the loaded number, snapped, as the working number. Says that the
// change is in only when some value now differs from the loaded one, and otherwise why not.
void apply_suggestions(GarageState& state);

// "Pressure LF +0.5   ·   Pressure RR -0.3": the suggestions for items the car has.
std::string suggestion_pieces(const GarageState& state);
// "From your last session here  ·  best 1:42.315" ("—" for no time); without notes the first part alone.
std::string engineer_heading(const GarageState& state);

// The footer's line when no outcome is shown.
std::string setup_footer_hint(std::size_t changed);

}  // namespace vd::app
