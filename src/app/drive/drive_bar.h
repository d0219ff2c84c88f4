#pragma once

// The strip along the bottom of DRIVE: what is ready and what is missing, the chosen car and circuit with
// a one-line summary of the session, the engineer's word on them, the best lap there, and the Drive
// button that saves the plan and starts the game.

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/drive/drive_state.h"
#include "base/result.h"
#include "games/assetto_corsa/content/catalogue.h"
#include "instance/process_watch.h"
#include "kept/plan.h"
#include "kept/settings.h"
#include "session/session.h"

namespace vd::app {

struct App;

// ---- the readiness chips ----

inline constexpr std::string_view k_game_runs_elsewhere =
    "Assetto Corsa is already running: close it to start a drive from here.";
inline constexpr std::string_view k_no_game_here =
    "Choose the game's folder in SETTINGS \u2192 FOLDERS: it holds no acs.exe.";

enum class ReadinessState : std::uint8_t { Fine, Pending, Warning, Blocking };

struct ReadinessLine {
    std::string text;
    ReadinessState state = ReadinessState::Fine;
    bool starts_steam = false;  // a click on the chip starts Steam
    bool operator==(const ReadinessLine&) const = default;
};

struct ReadinessFacts {
    std::optional<instance::RunningPrograms> running;  // none before the watcher's first report
    bool car_and_circuit_chosen = false;
    bool start_pending = false;
    bool mention_the_engineer = false;
    bool engineer_known = false;
    bool start_engineer_with_game = false;
    bool own_drive = false;  // the game running is the drive this launcher started
    // Why the game cannot be started here (no Steam, no Proton): its chip says the part before " — ",
    // the rest shows while the pointer rests on it.
    std::optional<std::string> start_problem;
    bool steam_pending = false;  // Drive started Steam and waits for it
};

std::vector<ReadinessLine> readiness_chips(const ReadinessFacts& facts);

// What of the right of the chips' row stays when the chips reach into it: the engineer's word gives way
// first, then the best lap. `chips_right` is where the chips end, `right` the row's right edge.
struct ChipRowRight {
    bool banner = true;
    bool best = true;
    bool operator==(const ChipRowRight&) const = default;
};
ChipRowRight chip_row_right(float chips_right, float right, float banner_width, float best_width);

// ---- the texts ----

// "{kind}  ·  {hh}:00  ·  {weather}  ·  {°C}" and the pieces the kind adds.
std::string summary_line(const session::Session& session, std::uint32_t opponent_limit);

// "{car}  at  {circuit}".
std::string title_line(std::string_view car_name, std::string_view circuit_name);

enum class BannerAction : std::uint8_t { None, OpenGarage, OpenEngineerPage, TurnEngineerOn };

struct EngineerBanner {
    std::string text;
    BannerAction action = BannerAction::None;
    bool good = false;  // drawn in the good colour instead of the warm accent
    bool operator==(const EngineerBanner&) const = default;
};

struct BannerFacts {
    std::size_t findings = 0;  // of the engineer's note for the car and circuit; 0 without a note
    std::size_t suggestions = 0;
    bool engineer_known = false;
    bool mention_the_engineer = false;
    bool start_engineer_with_game = false;
};

EngineerBanner engineer_banner(const BannerFacts& facts);

// ---- the button ----

enum class DriveButton : std::uint8_t { Idle, WaitingForSteam, Starting, Running };

// The game running reads as a drive only when it is this launcher's own (or the one it is starting); one
// started elsewhere leaves the button as it is, held by the chip that says so.
DriveButton drive_button_state(const std::optional<instance::RunningPrograms>& running, bool start_pending,
                               bool own_drive, bool steam_pending);
std::string_view drive_button_label(DriveButton state);
bool drive_enabled(bool car_and_circuit_chosen, std::span<const ReadinessLine> chips, DriveButton state);
// Enter presses Drive only while no field takes typed text.
bool enter_presses_drive(bool enter_pressed, bool text_field_has_keyboard);

// ---- the press ----

// What a press does outside the App record, so that a test can watch each step.
struct DriveEffects {
    std::function<void(const kept::SessionPlan&)> save_plan;
    std::function<void(const kept::Settings&)> save_settings;
    std::function<std::optional<std::string>(std::string_view car, std::string_view circuit)> notes_started;
    std::function<std::optional<std::uint32_t>(std::string_view car, std::string_view circuit,
                                               std::string_view layout)>
        best_time;
    std::function<std::vector<session::Opponent>(const session::Session&)> opponents;
    std::function<std::expected<void, session::LaunchError>(const session::Session&)> write_and_start;
    std::function<void()> start_companions;
    std::function<Result<void>()> start_steam;
};

// How long Drive waits for the Steam it started.
inline constexpr double k_steam_wait_seconds = 60.0;
inline constexpr std::string_view k_steam_did_not_come =
    "Steam did not start within a minute: start it yourself, then press Drive again.";
inline constexpr std::string_view k_steam_would_not_start =
    "Steam would not start from here: start it yourself, then press Drive again.";

// The press: fills the session from the choice, saves the plan, remembers what was known before the
// drive, puts the car and circuit at the front of the recent lists, saves the settings, writes the race
// and starts the game. While the watcher reports Steam not running, Steam is started first and the game
// waits for it (see follow_steam_wait). A refused start shows its reason, starts no companion and leaves
// no drive under way.
void press_drive(App& app, const ac::CarEntry& car, const ac::TrackEntry& track, const DriveEffects& effects,
                 double now);

// A step of the frame: once the watcher sees the Steam that Drive started, the game starts; after
// k_steam_wait_seconds without it, the drive bar says so and nothing starts.
void follow_steam_wait(App& app, double now);

// After a start: the kept aids are in the game's aids file now, which is theirs from here on, so the
// session and the plan keep none; the plan is saved through `save_plan` when it changed.
void forget_written_aids(App& app, const std::function<void(const kept::SessionPlan&)>& save_plan);

// The effects on this machine for the given game folder and content.
DriveEffects machine_drive_effects(App& app, const std::string& game_folder, const ac::Catalogue& catalogue);

// Starts Steam and says so in the notice.
void start_steam(App& app, double now);

// How often the start check looks at the machine again while DRIVE is shown: a Proton, its runtime or the
// game's prefix that Steam makes meanwhile (or takes away) is seen within this long.
inline constexpr double k_start_check_seconds = 3.0;

// Why the game cannot be started here (acs.exe missing from the game folder, no Steam, no Proton or its
// runtime, no prefix), as one sentence that says what to do; none when it can. Asked again at once when
// the game folder or Steam's running changes, else once the last answer is k_start_check_seconds old.
// True when the answer changed.
bool follow_start_check(DrivePageState& page, const platform::Os& os, const std::string& game_folder,
                        bool steam_running, double now);

// Draws the bar in `rect` and does what its controls ask.
void draw_drive_bar(App& app, const ImRect& rect, const std::string& game_folder,
                    const ac::Catalogue& catalogue);

}  // namespace vd::app
