/*
 * Draws the two folder fields, checks them as they are typed and writes them to the shared
 * configuration on a press. The form keeps the typed text and the last search of the disk between
 * frames, while GameFolders holds references, so a press changes the folders in force directly.
 * Both buttons end in save_folders, which leaves its line in `last_press`, and only a successful
 * save asks the outcome for another look at the game.
 */
#include "app/settings/folders.h"

#include <imgui.h>

#include <fmt/format.h>

#include "games/assetto_corsa/machine/documents.h"
#include "games/assetto_corsa/machine/game_folder.h"
#include "kept/shared_config.h"
#include "kit/text.h"
#include "platform/paths.h"

namespace vd::settings {

namespace {

constexpr std::string_view k_not_found_hint = "not found \u2014 choose it with Browse";

// The callers have already changed the folders in force when this runs. A failed save does not
// undo that: the new folders hold for this run, and false keeps the game from being looked for
// again.
bool save_folders(FolderForm& form, GameFolders folders, const platform::Os& os, std::string_view done) {
    const Result<void> saved = kept::save_shared_folders(os, folders.install, folders.documents);
    if (!saved) {
        form.last_press = fmt::format("not saved: {}", saved.error().text);
        return false;
    }
    form.last_press = std::string(done);
    return true;
}

std::string hint_for(const std::optional<std::string>& path) {
    return path ? kit::path_text(*path) : std::string(k_not_found_hint);
}

}  // namespace

bool save_and_look_again(FolderForm& form, GameFolders folders, const platform::Os& os) {
    // `folders` is passed by value but its members are references, so these assignments reach the
    // caller's own folders. A blank field becomes no path, which is saved as an empty one.
    folders.install = path_from_text(form.install_text, os);
    folders.documents = path_from_text(form.documents_text, os);
    return save_folders(form, folders, os, "saved \u2014 the game's folders were read again");
}

bool clear_both(FolderForm& form, GameFolders folders, const platform::Os& os) {
    form.install_text.clear();
    form.documents_text.clear();
    folders.install.reset();
    folders.documents.reset();
    return save_folders(form, folders, os, "cleared \u2014 both are found again");
}

// A typed folder that does not exist still gives a file, under the default Documents folder, so
// the result need not lie below the typed path.
std::optional<std::string> session_file_for(std::string_view documents_text, const platform::Os& os) {
    const auto documents = ac::game_documents_folder(os, path_from_text(documents_text, os));
    if (!documents) return std::nullopt;
    return platform::join(platform::join(*documents, "cfg"), "race.ini");
}

void draw_folders(FolderForm& form, GameFolders folders, platform::Os& os, double now,
                  SettingsOutcome& outcome) {
    // Searches on the first draw, once a second has passed, when the clock has gone back, and at
    // once when the documents text changes. After a search at 10.0, a frame at 10.4 reuses it and
    // one at 11.0 searches again; a clock back at 3.0 also searches, or the old result would stay
    // until 11.0.
    if (form.found_game_at < 0 || now - form.found_game_at >= 1.0 || now < form.found_game_at ||
        form.session_file_for_text != form.documents_text) {
        // Searched without the typed folders, so the hints show what an empty field would lead to.
        form.found_game = ac::find_game(os, std::nullopt);
        form.found_documents = ac::user_documents_folder(os, std::nullopt);
        form.session_file = session_file_for(form.documents_text, os);
        form.session_file_for_text = form.documents_text;
        form.found_game_at = now;
    }
    const std::optional<std::string>& documents = form.found_documents;

    settings_section("WHERE THE GAME IS", [&] {
        folder_field_row("INSTALL FOLDER", hint_for(form.found_game), form.install_text, form.install_pick,
                         os);
        if (auto warning = check_folder(path_from_text(form.install_text, os), "content"))
            warning_text(*warning);
        hint_text(
            "Leave it empty and the launcher finds the game itself. Set it for a second library or an "
            "unusual drive.");
    });
    settings_section("WHERE THE GAME KEEPS ITS DOCUMENTS", [&] {
        folder_field_row("DOCUMENTS FOLDER", hint_for(documents), form.documents_text, form.documents_pick,
                         os);
        if (auto warning = check_folder(path_from_text(form.documents_text, os), "Assetto Corsa")) {
            warning_text(*warning);
        }
        const auto& session_file = form.session_file;
        value_row("THE SESSION GOES TO",
                  session_file ? std::optional(kit::path_text(*session_file)) : std::nullopt);
        hint_text(
            "The folder that holds Assetto Corsa's own Documents folder. Leave it empty and it is found.");
    });
    bool saved = false;
    settings_section("APPLY", [&] {
        const ImVec2 start = ImGui::GetCursorScreenPos();
        const bool save = action_button("SAVE AND LOOK AGAIN", true).clicked;
        // Sets the second button beside the first: 8 past its right edge, at the height the row
        // began.
        ImGui::SetCursorScreenPos({ImGui::GetItemRectMax().x + 8, start.y});
        const bool clear = action_button("CLEAR BOTH", false).clicked;
        // The presses are handled before LAST PRESS is drawn, so the line tells of this frame's
        // press.
        if (save) saved = save_and_look_again(form, folders, os);
        if (clear) saved = clear_both(form, folders, os);
        if (form.last_press) {
            ImGui::Dummy({0, 8});
            value_row("LAST PRESS", *form.last_press);
        }
        hint_text("Shared with Lapwise and the terminal, so all three agree where the game is.");
    });
    // Only ever raised here, so a request already in the outcome is kept.
    if (saved) outcome.look_again = true;
}

}  // namespace vd::settings
