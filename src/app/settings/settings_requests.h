#pragma once

// What the SETTINGS page asks for beyond the settings record, carried out after the page was drawn: the
// content scanned again, a preset used, saved or forgotten, the settings file written. The content
// installer's drop overlay uses the same way to scan again after an install.

#include "app/settings/settings_view.h"
#include "kept/plan.h"

namespace vd::app {

struct App;

// The plan as chosen now: the session's texts and values, with the car and the circuit taken from the
// catalogue's lists when it has arrived and the chosen index is inside its list.
kept::SessionPlan selection_snapshot(const App& app);

// In this order: `look_again` (a new content scan with the configured game folder, the chosen car,
// circuit and liveries forgotten, the snapshot waiting to be chosen again, the dropped lists emptied);
// `use_plan` (its held values and its livery into the session, the plan waiting to be chosen, DRIVE);
// `save_preset_as` (trimmed; replaces the first preset of exactly that name or is appended; the typed
// name emptied and the settings written, also for a blank name); `forget_preset` (every preset of
// exactly that name, then a write); `settings_changed` (a write). Write failures are not reported.
void apply_settings_change(App& app, const settings::SettingsOutcome& outcome, kept::SessionPlan snapshot);

}  // namespace vd::app
