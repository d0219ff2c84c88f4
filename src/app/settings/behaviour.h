#pragma once

// BEHAVIOUR: the launcher's switches (the window, updates, what happens when the game starts) and where
// the engineer is. Each control edits the settings record at once; the frame writes it once a frame.

#include <optional>
#include <string>

#include "app/settings/settings_view.h"
#include "kept/settings.h"
#include "platform/platform.h"

namespace vd::settings {

// What the engineer search found: its path and version marker, neither before it answered.
struct FoundEngineerView {
    const std::optional<std::string>& path;
    const std::optional<std::string>& version;
};

// The OR TYPE IT field was edited: the stored path follows it (none for a blank text).
void take_engineer_text(kept::Settings& kept, std::string_view text, const platform::Os& os);
// "{} is not a file" when the typed text names something that is not an existing file; none for blank.
std::optional<std::string> engineer_path_warning(std::string_view text, const platform::Os& os);

// Where the view put the "Install it by itself" switch this frame, for scripted input.
struct BehaviourLayout {
    float install_switch_x = 0, install_switch_y = 0;  // the switch's top-left corner
};

void draw_behaviour(kept::Settings& kept, std::string& engineer_at_text, FoundEngineerView engineer,
                    const platform::Os& os, SettingsOutcome& outcome, BehaviourLayout* layout = nullptr);

}  // namespace vd::settings
