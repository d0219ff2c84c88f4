/*
 * Draws the launcher's switches and the engineer's path field, each control writing straight into
 * the settings record. The controls' results are gathered into one flag, which is passed to the
 * outcome after the last section. The typed path lives in the caller's string, exactly as typed;
 * an edit derives the stored path from it, while the warning is worked out afresh from the text on
 * each draw. What the engineer search found is only shown here, apart from what was typed.
 */
#include "app/settings/behaviour.h"

#include <imgui.h>

#include <fmt/format.h>

#include <cmath>

#include "ambient/ambient.h"
#include "app/settings/rows.h"
#include "base/version.h"
#include "kit/text.h"
#include "peers/update_manifest.h"
#include "platform/paths.h"

namespace vd::settings {

// The stored path is replaced even when no such file exists, as the warning only informs. Blank
// text clears it.
void take_engineer_text(kept::Settings& kept, std::string_view text, const platform::Os& os) {
    kept.engineer_at = path_from_text(text, os);
}

// Looks at the disk on each call, and the view calls it every frame. A folder gets the warning
// just as a missing file does.
std::optional<std::string> engineer_path_warning(std::string_view text, const platform::Os& os) {
    const std::optional<std::string> path = path_from_text(text, os);
    // The test for no path must come first, as the file check dereferences it.
    if (!path || platform::file_kind(*path) == platform::FileKind::File) return std::nullopt;
    return fmt::format("{} is not a file", kit::path_text(*path));
}

// `settings_changed` is only ever raised here, never lowered, so a true set earlier survives and
// the caller has to clear it between frames. `layout` may be null.
void draw_behaviour(kept::Settings& kept, std::string& engineer_at_text, FoundEngineerView engineer,
                    const platform::Os& os, SettingsOutcome& outcome, BehaviourLayout* layout) {
    bool changed = false;
    settings_section("THE WINDOW", [&] {
        // `|=` runs its right side whatever the flag holds, so each row is drawn even after an
        // earlier one has changed; a short-circuiting `||` would skip it.
        changed |=
            toggle_row(kept.full_screen, "Open filling the screen",
                       "The two lists are what this program is for. Sized for a laptop and then opened "
                       "on a desk monitor they were a third of the glass with the rest of it empty. "
                       "Takes effect next time it opens.");
        // The same field as the rings switch under APPEARANCE, which shows it the other way round.
        changed |= toggle_row(
            kept.calm, "Calm",
            fmt::format("Hold the background still. The light behind the pages and the photograph on the "
                        "front page stop drifting; everything that moves because you pressed something "
                        "still does. Even without it the background moves only while the window has the "
                        "focus, and rests {} seconds after you last used it.",
                        std::lround(ambient::k_ambient_rest_after_seconds)));
    });
    settings_section("UPDATES", [&] {
        changed |=
            toggle_row(kept.check_for_updates, "Look for a newer launcher",
                       fmt::format("On start and every few hours while it stays open, it asks {} which "
                                   "version is current \u2014 the same channel Lapwise uses. Nothing "
                                   "about you is sent; the question names only this launcher's version.",
                                   update::k_site_host));
        // Reads the value the row above may just have changed, so this row greys out in the same
        // frame. Its own setting is kept while disabled and comes back with the check.
        ImGui::BeginDisabled(!kept.check_for_updates);
        // Must be read before the row is drawn, while the cursor still stands at the switch's
        // corner.
        if (layout) *layout = {ImGui::GetCursorScreenPos().x, ImGui::GetCursorScreenPos().y};
        changed |=
            toggle_row(kept.update_by_itself, "Install it by itself",
                       "Downloaded in the background, checked against the checksum the site publishes, "
                       "and put in place of this one with the old one kept beside it. The next start is "
                       "the new version; it is never restarted for you, and never while the game runs. "
                       "Off, a card offers it with a button.");
        ImGui::EndDisabled();
        value_row("THIS IS", fmt::format("Velodeck {}", k_app_version));
    });
    settings_section("WHEN THE GAME STARTS", [&] {
        changed |=
            toggle_row(kept.close_when_driving, "Close once the game is up",
                       "Off, the launcher stays open behind the game: it says when the game came up and "
                       "when it closed, and the next drive is one press away. On, it closes the moment "
                       "the game starts, for a machine where every megabyte counts.");
        changed |=
            toggle_row(kept.close_engineer_on_exit, "Close the engineer with the game",
                       "Off, the engineer stays open after the game closes, with the session you just "
                       "drove in it. On, an engineer the launcher started is closed with the game; one "
                       "you started yourself is always left alone.");
        changed |=
            toggle_row(kept.mention_the_engineer, "Mention the engineer",
                       "Lapwise reads the telemetry and says what to change. With this on, the DRIVE "
                       "page offers to start it alongside the game, so the telemetry is being read from "
                       "the first lap rather than from whenever somebody remembered. Turn it off and it "
                       "is never mentioned again.");
        // Both branches are made optionals so that they share one type; an engineer not found
        // passes an empty one.
        value_row("FOUND AT", engineer.path ? std::optional(kit::path_text(*engineer.path))
                                            : std::optional<std::string>());
        // The field edits the caller's text in place, and the stored path follows only on an edit,
        // so merely drawing the page never rewrites it.
        if (text_field_row("OR TYPE IT", "leave empty and it is found", engineer_at_text, false)) {
            take_engineer_text(kept, engineer_at_text, os);
            changed = true;
        }
        // Comes after the field, so the warning already fits what was typed in this frame.
        if (auto warning = engineer_path_warning(engineer_at_text, os)) warning_text(*warning);
        // Goes by the search's result, not by the typed text. An engineer found without a version
        // marker gets the fallback wording instead.
        if (!engineer.path) {
            hint_text(fmt::format("Not installed, so nothing is offered. It is at {}.", update::k_site_host));
        } else {
            value_row("SAYS IT IS", engineer.version.value_or("an older build that does not say"));
        }
    });
    if (changed) outcome.settings_changed = true;
}

}  // namespace vd::settings
