#pragma once

// SETTINGS: the frame around the settings views. Each frame: the chosen car's picture faint behind the
// page, the machine check when due, the subtitle, the view strip and the scroll area with the chosen
// view; then what the views asked for (the machine checked again, new looks put in force, and every
// other request through `apply_settings_change`).

#include <optional>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/settings/settings_requests.h"
#include "chrome/window_runner.h"

namespace vd::app {

struct App;

// `panel` is the central panel's rectangle, for the picture behind the page.
void draw_settings_frame(App& app, chrome::Gui& gui, const ImRect& panel);

// After the views, in this order: the machine checked again for `game_folder` when asked; new looks saved
// and put in force (the zoom clamped to what the window can show; while the Size slider is held only
// the zoom follows it); then `apply_settings_change` with the snapshot taken before the views ran.
void finish_settings_frame(App& app, chrome::Gui& gui, const settings::SettingsOutcome& outcome,
                           const std::optional<std::string>& game_folder, kept::SessionPlan snapshot);

}  // namespace vd::app
