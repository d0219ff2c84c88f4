#pragma once

// The SETTINGS page's own state in the App: kept in memory only, never saved.

#include <optional>
#include <string>

#include "app/settings/appearance.h"
#include "app/settings/bridge_section.h"
#include "app/settings/folders.h"
#include "app/settings/game/game_view.h"
#include "app/settings/settings_view.h"

namespace vd::app {

// The SETTINGS page's records: the view shown and what its views keep between frames.
struct SettingsPageState {
    settings::SettingsView view = settings::SettingsView::ThisMachine;
    // FOLDERS: the two fields; the folders in force are `game_folder_override` and `documents_override`.
    settings::FolderForm folder_form;
    // The BEHAVIOUR view's engineer field and the PRESETS view's name field, as typed.
    std::string engineer_at_text;
    std::string preset_name_text;
    // GAME: the game's video.ini as last read, and the last write's outcome.
    settings::VideoIniCache video_ini;
    // A Size drag whose save and font build wait for the slider to be let go.
    bool looks_held_back = false;
    // The GUI frame the page was last drawn in: the page was already shown when a frame began when it
    // was drawn in the one before.
    int shown_in_frame = -2;
    // THIS MACHINE looks again each time the page opens and when the game starts or stops while it is
    // open, so race.ini and the rest are never what they were before a drive or a join.
    bool look_again = true;
    bool game_running_at_check = false;
    // THIS MACHINE's LAST PRESS.
    std::optional<std::string> machine_last_press;
    // Where APPEARANCE put its controls in the last frame it was drawn in.
    settings::AppearanceLayout appearance_layout;
    // THE BRIDGE's FETCH IT, while its worker runs.
    std::optional<settings::BridgeFetch> bridge_fetch;
};

}  // namespace vd::app
