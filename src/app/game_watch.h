#pragma once

// Following the game and the engineer through the process watcher's reports: greeting the game when it
// comes up, warning when it never did, and when it closes: closing the engineer and the companions as the
// settings say, and opening the after-drive card with the engineer's notes.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "instance/companions.h"
#include "instance/process_watch.h"

namespace vd::app {

struct App;

inline constexpr double k_start_limit_seconds = 90.0;
inline constexpr double k_notes_poll_seconds = 2.0;
inline constexpr double k_notes_wait_seconds = 30.0;

// A drive started from the DRIVE bar, as it was at the moment of Drive.
struct DriveRecord {
    std::string car_id;
    std::string circuit_id;
    std::string layout;
    std::string car_name;
    std::string circuit_name;
    std::optional<std::string> notes_marker;
    std::optional<std::uint32_t> best_before;
    bool operator==(const DriveRecord&) const = default;
};

enum class EngineerState : std::uint8_t { Ran, NotRunning, NotFound };

// The after-drive card.
struct Debrief {
    std::optional<std::uint64_t> laps;
    std::string car_name;
    std::string circuit_name;
    std::vector<std::string> findings;
    std::optional<DriveRecord> waiting;
    double next_poll_at = 0;
    double give_up_at = 0;
    std::optional<std::uint32_t> best_before;
    std::optional<std::uint32_t> best_now;
    EngineerState engineer_state = EngineerState::Ran;
    bool operator==(const Debrief&) const = default;
};

inline constexpr std::string_view k_game_up = "Assetto Corsa is up \u2014 enjoy the drive";
inline constexpr std::string_view k_game_not_up =
    "the game did not come up \u2014 Steam may be asking something in its own window";

// What taking the reports found.
struct ReportIntake {
    bool taken = false;    // at least one report came
    bool changed = false;  // one differed from the latest
};
// Takes every waiting report in order; one equal to the latest changes nothing, each other one becomes
// the latest and `on_change` runs for it.
ReportIntake take_reports(instance::ProcessWatch& watch, const std::function<void()>& on_change = {});

using instance::StartedCompanion;

// Once the game itself has started: starts the engineer when it should and hands the companions to their
// worker; the window closes when the settings say so.
void start_engineer_and_companions(App& app);

// Steps of the frame: the reports and what follows from them, then the card's wait for the notes.
void watch_game_and_engineer(App& app, double now);
void poll_engineer_notes(App& app, double now);

// The card for a finished drive: the best lap now, and the engineer's notes when they are of this drive,
// else a card that waits for them. Drops the cached best laps and the garage's car first.
Debrief take_session_summary(App& app, const DriveRecord& record, double now);

}  // namespace vd::app
