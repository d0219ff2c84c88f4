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

#include "games/assetto_corsa/content/catalogue.h"
#include "instance/process_watch.h"
#include "kept/plan.h"
#include "kept/settings.h"
#include "session/session.h"

namespace vd::app {

struct App;

// ---- the readiness chips ----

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

enum class DriveButton : std::uint8_t { Idle, Starting, Running };

DriveButton drive_button_state(const std::optional<instance::RunningPrograms>& running, bool start_pending);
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
};

// The press: fills the session from the choice, saves the plan, remembers what was known before the
// drive, puts the car and circuit at the front of the recent lists, saves the settings, writes the race
// and starts the game. A failed start shows its reason and starts no companion.
void press_drive(App& app, const ac::CarEntry& car, const ac::TrackEntry& track, const DriveEffects& effects,
                 double now);

// After a start: the kept aids are in the game's aids file now, which is theirs from here on, so the
// session and the plan keep none; the plan is saved through `save_plan` when it changed.
void forget_written_aids(App& app, const std::function<void(const kept::SessionPlan&)>& save_plan);

// The effects on this machine for the given game folder and content.
DriveEffects machine_drive_effects(App& app, const std::string& game_folder, const ac::Catalogue& catalogue);

// Starts Steam and says so in the notice.
void start_steam(App& app, double now);

// Draws the bar in `rect` and does what its controls ask.
void draw_drive_bar(App& app, const ImRect& rect, const std::string& game_folder,
                    const ac::Catalogue& catalogue);

}  // namespace vd::app
