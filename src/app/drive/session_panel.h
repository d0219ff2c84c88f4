#pragma once

// The Session view of the DRIVE page: the kind of session, a picture of the race grid or of the weekend,
// the option cards of the kind, and the game's driving aids (assists.ini) as presets and rows.
//
// The plan is changed in memory at once and saved when a drive starts; the aids are written to the game's
// file the moment they are chosen, key by key. Before that file's folder is there (the game has not run
// under Proton yet) the aids are kept in the plan, saved at once, and written at the next start.

#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "app/drive/drive_state.h"
#include "app/drive/session_options.h"
#include "app/settings/game/ini_options.h"
#include "base/result.h"
#include "games/assetto_corsa/formats/ini.h"
#include "kept/plan.h"

namespace vd::app {

// Sets one key of an INI file and gives back its path, or the one-line reason it could not.
using AidSetter = std::function<Result<std::string>(std::string_view path, std::string_view section,
                                                    std::string_view key, std::string_view value)>;

// What the panel reads and changes.
struct SessionPanelPlace {
    SessionEdit edit;
    // The "Start the engineer" card is offered: the engineer is mentioned and was found.
    bool engineer_card = false;
    // The game's Documents folder ("…/Assetto Corsa"); none keeps the aids in the plan.
    std::optional<std::string> documents;
    DrivePageState& drive;
    std::optional<Notice>& notice;
    AidSetter set_aid = ac::ini_file_set;
    // Saves the session's kept aids into the saved plan.
    std::function<void(const std::vector<kept::Aid>&)> save_kept_aids = {};
};

// The kinds of session as the panel and the drive bar name them, in the order of `kept::SessionKind`.
inline constexpr std::array<std::string_view, 7> k_session_kind_labels = {
    "Practice", "Race", "Weekend", "Track day", "Hotlap", "Time Attack", "Drift"};

// ---- what the panel shows ----

// The option cards below the Weather card, in order, for a kind of session.
std::vector<SessionOption> option_cards(kept::SessionKind kind, bool engineer_card);

// The race grid: every car, the driver included, and the driver's slot.
struct GridSlots {
    std::uint32_t cars = 1;
    std::uint32_t position = 1;  // 1..cars: 0 counts as 1, past the end as the last slot
    std::string place;           // "POLE" or "P{}"
    bool operator==(const GridSlots&) const = default;
};
GridSlots grid_slots(std::uint32_t opponent_count, std::uint32_t opponent_limit, std::uint32_t start);
std::string grid_caption(std::uint32_t cars, std::uint32_t laps, std::uint32_t ai_level);

// Where slot `n` (1..cars) of the grid lies, from the slots' top-left: two staggered files, odd slots
// on the first, even ones 30 points lower and half a column to the right.
struct GridLayout {
    float pitch = 64.0f;
    float slot_width = 54.0f;
};
GridLayout grid_layout(std::uint32_t cars, float card_width);
ImRect grid_slot_rect(const GridLayout& layout, ImVec2 origin, std::uint32_t n);
// The right edge of the grid's rightmost slot.
float grid_right(const GridLayout& layout, ImVec2 origin, std::uint32_t cars);

// ---- the aids ----

std::string aids_file(std::string_view documents);
// The aids file's text for `documents`, read when the cache holds another folder or none; empty when
// it could not be read.
std::string aids_text(DrivePageState& drive, std::string_view documents);

// Writes a preset's values in order, stopping at the first failure: the notice text, "Aids — {}" or
// the failure.
std::string apply_aids_preset(const AidSetter& set, std::string_view path, const settings::IniPreset& preset);
// Writes one row's value: "{} — {}" with the row's label and the value's label, or the failure.
std::string apply_aids_choice(const AidSetter& set, std::string_view path, const settings::IniRow& row,
                              std::string_view value);
// Where a chosen aid goes: into the game's file at `documents` (and no longer kept for the next start), or,
// without one, into the kept aids.
AidSetter aid_setter(const AidSetter& write, const std::optional<std::string>& documents,
                     std::vector<kept::Aid>& kept_aids);
// The line under the aids while they are kept for the game's first start.
inline constexpr std::string_view k_aids_kept_line =
    "Assetto Corsa has no aids file yet (it makes one when it first runs through Steam): what you choose "
    "here is kept and written into it when you drive.";

// ---- drawing (GUI thread, inside a window) ----

// "Driving aids" and the chip that shows every aid row or fewer.
void driving_aids_header(bool& every_aid);
// The aids presets and, while every aid is shown, their rows; writes what the driver chose.
void draw_driving_aids(SessionPanelPlace& place);
// The option cards stand three abreast in a panel at least 900 points wide, else two, so a wide window
// shows the whole session without scrolling.
std::size_t session_option_columns(float width);

void draw_session_panel(SessionPanelPlace& place);

}  // namespace vd::app
