#pragma once

// FOLDERS: the game's install folder and the folder holding its Documents folder, typed or browsed,
// tested as they are typed and saved to the shared configuration (with the engineer) only on a press.

#include <optional>
#include <string>

#include "app/settings/rows.h"
#include "app/settings/settings_view.h"
#include "platform/platform.h"

namespace vd::settings {

// The view's fields, kept between frames.
struct FolderForm {
    FolderBrowse install_pick;
    FolderBrowse documents_pick;
    std::string install_text;
    std::string documents_text;
    std::optional<std::string> last_press;  // what the last SAVE AND LOOK AGAIN or CLEAR BOTH did
    // The game as found without a set folder, asked at most once a second (a drive guess may be slow),
    // and with it the Documents folder found without one and where the typed one sends the session.
    std::optional<std::string> found_game;
    std::optional<std::string> found_documents;
    std::optional<std::string> session_file;
    std::string session_file_for_text;
    double found_game_at = -1;
};

// The folders in force: the content scan's game folder and the configured Documents folder.
struct GameFolders {
    std::optional<std::string>& install;
    std::optional<std::string>& documents;
};

// SAVE AND LOOK AGAIN: the typed folders into `folders` and the shared configuration. True when saved
// (the game is then looked for again); `last_press` says what happened either way.
bool save_and_look_again(FolderForm& form, GameFolders folders, const platform::Os& os);
// CLEAR BOTH: both fields emptied and both folders unset, then saved as above.
bool clear_both(FolderForm& form, GameFolders folders, const platform::Os& os);

// Where race.ini goes with the Documents folder as typed; none when no Documents folder is found.
std::optional<std::string> session_file_for(std::string_view documents_text, const platform::Os& os);

// `now` is the GUI clock in seconds.
void draw_folders(FolderForm& form, GameFolders folders, platform::Os& os, double now,
                  SettingsOutcome& outcome);

}  // namespace vd::settings
