#pragma once

// PRESETS: the plan as chosen now kept under a typed name, and the kept ones listed with USE and FORGET.
// The view only asks (at most one request a frame, the last press winning); the page frame acts.

#include <span>
#include <string>

#include "app/settings/settings_view.h"
#include "kept/presets.h"

namespace vd::settings {

// One line for a kept plan: the car, the circuit and layout and the hour ("07:00"), parted by "  ·  ";
// "nothing was chosen when this was saved" for none of them.
std::string preset_summary(const kept::SessionPlan& plan);

// The view's one request for the frame; a later press replaces an earlier one.
enum class PresetPress { Save, Forget, Use };
void ask_for_preset(SettingsOutcome& outcome, PresetPress press, const kept::Preset* preset,
                    std::string_view name);

// SAVE: the trimmed name asked to be saved; a blank name asks nothing (the field keeps its text).
void press_save(std::string_view name_text, SettingsOutcome& outcome);

// `name_text` is the CALL IT field; `car_chosen` whether the plan as chosen now names a car.
void draw_presets(std::string& name_text, std::span<const kept::Preset> presets, bool car_chosen,
                  SettingsOutcome& outcome);

}  // namespace vd::settings
