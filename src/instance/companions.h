#pragma once

// Companions: the engineer and the programs the driver lists, started beside the game and closed after
// it. The starts run on a "start-companions" worker, one program after another, each after its own pause;
// the frame turns the worker's messages into notices and applies the game-end rules when the game goes.

#include <cstdint>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "base/channel.h"
#include "base/clock.h"
#include "base/result.h"
#include "kept/presets.h"
#include "platform/platform.h"

namespace vd::instance {

// One message of the starter per companion tried: its process id, or why it did not start. `program` is
// the path it was started from; `start_mark` the process's own (Os::process_start_mark), which the game
// end checks the process against where the system tells it, else against the program's file name.
struct CompanionStarted {
    std::string name;
    std::string program;
    std::variant<std::uint32_t, std::string> outcome;
    std::optional<std::uint64_t> start_mark = std::nullopt;
    bool operator==(const CompanionStarted&) const = default;
};

// A companion started with a game and not closed yet.
struct StartedCompanion {
    std::string name;
    std::uint32_t pid = 0;
    std::string program;
    std::optional<std::uint64_t> start_mark = std::nullopt;
    bool operator==(const StartedCompanion&) const = default;
};

// The notice for one message: "{name} started" or "{name} did not start — {why}".
std::string companion_notice(const CompanionStarted& message);

inline constexpr double k_longest_companion_delay = 120.0;

// The pause before a companion, in seconds: 0 to 120; anything not a number counts as no pause.
double companion_delay(float delay);

// The arguments of a companion: split at every run of Unicode white space. Quotation marks are ordinary
// characters, so no argument holds a blank.
std::vector<std::string> split_arguments(std::string_view args);

// True when the two paths name one program: the same file once links, "." and ".." are resolved, or
// else the same file stem (the name less its last extension) in any case. False when `a` has no file
// name.
bool same_program(std::string_view a, std::string_view b);

// Starts the companion without waiting for it, in the folder that holds it, its streams on the null
// device; a Windows program off Windows inside the game's prefix, as the game runs. Gives its process id,
// or "{path} is not there" / "{name}: {error}".
Result<std::uint32_t> spawn_program(platform::Os& os, const kept::Companion& companion);

// The body of the "start-companions" worker: for each companion in order, its pause (the pauses add up),
// then its start and one message. A message nobody takes any more (the window has closed) is dropped
// and the starts go on; `replaced` (a newer game start) ends the worker at once, in a pause or between
// starts, so nothing it had still to start is started twice.
void start_companions(platform::Os& os, Clock& clock, const std::vector<kept::Companion>& companions,
                      const Sender<CompanionStarted>& messages, std::stop_token replaced = {});

// The process's starter workers. Each game start replaces the worker before it; the newest one runs to
// its end even after the window has closed, and the process waits for it before it exits.
class CompanionWorkers {
  public:
    // Stops (and joins) the worker before, then starts `companions` on a new one; the receiver of its
    // messages, or the failure to start the thread.
    Result<Receiver<CompanionStarted>> start(platform::Os& os, Clock& clock,
                                             std::vector<kept::Companion> companions);
    // Waits until the newest worker has started everything it holds.
    void wait_for_all();
    ~CompanionWorkers();

  private:
    std::mutex lock_;  // the GUI thread starts, the exiting main thread waits
    std::optional<std::jthread> newest_;
};

// The one set of workers of the process.
CompanionWorkers& companion_workers();

// ---- the game start ----

// What the game start knows when the game itself has started.
struct GameStartFacts {
    std::vector<kept::Companion> companions;
    bool close_when_driving = false;
    bool mention_the_engineer = true;
    bool start_engineer_with_game = true;
    std::optional<std::string> engineer_path;
    bool engineer_running = false;  // as the process watcher last reported (nothing before its first report)
    bool copy_under_way = false;    // a dropped item being copied, or a patch build asked for or fetched
};

// What the game start leaves for the frame.
struct GameStartOutcome {
    bool engineer_started = false;
    std::optional<std::string> launch_message;  // set: the drive bar's new line
    // The new worker's messages; none when nothing was to start (the receiver before stays) or the worker
    // could not be started.
    std::optional<Receiver<CompanionStarted>> starts;
    bool close_window = false;
};

inline constexpr std::string_view k_window_stays_for_copy =
    "the game is starting \u2014 this window is staying open until the copy it is in the middle of has "
    "finished";

// Which companions start with the game: without the engineer's own program when the engineer runs or
// was just started (so it never runs twice), and only the enabled ones.
std::vector<kept::Companion> companions_to_start(const std::vector<kept::Companion>& companions,
                                                 const std::optional<std::string>& engineer_path,
                                                 bool engineer_runs);

// Called once the game has started (the launch message cleared): starts the engineer when it should, hands
// the companions to a new worker and says whether the window closes.
GameStartOutcome start_engineer_and_companions(platform::Os& os, Clock& clock, CompanionWorkers& workers,
                                               const GameStartFacts& facts);

// ---- the game end ----

inline constexpr std::string_view k_game_closed = "Assetto Corsa closed";
inline constexpr std::string_view k_game_closed_with_engineer =
    "Assetto Corsa closed, and the engineer with it";

// Whether the game end closes the engineer: only one the launcher started, with the setting on, while
// the watcher reports it running.
bool closes_engineer(bool close_engineer_on_exit, bool engineer_started,
                     std::optional<std::uint32_t> engineer_pid);

// The notice of the game end: none tried, closed, or why it did not close.
std::string game_closed_notice(const std::optional<Result<void>>& engineer_closed);

// Whether a started companion goes with the game, by the first listed companion of its name: one no
// longer listed always goes; one listed goes with its "close with it" on, unless it is the engineer's own
// program and the engineer is to be left running.
bool closes_with_game(const std::vector<kept::Companion>& companions, const StartedCompanion& started,
                      const std::optional<std::string>& engineer_path, bool close_engineer_on_exit);

struct GameEndFacts {
    std::vector<kept::Companion> companions;
    bool close_engineer_on_exit = false;
    std::optional<std::string> engineer_path;
    bool engineer_started = false;
    std::optional<std::uint32_t> engineer_pid;  // as the watcher reports it
};

struct GameEndOutcome {
    std::string notice;
    std::vector<StartedCompanion> still_running;  // kept for the next game end
};

// The game has stopped: the engineer first, then every started companion, in order. A companion is asked
// to close, with what it started in turn (a script's programs, a Windows program under its Proton), only
// while its process id still names the process that was started (its start mark; where the system gives
// none, a process of the program's file name); one that does not close is not tried again. The
// engineer-started flag is cleared by the caller in every case.
GameEndOutcome close_after_game(platform::Os& os, const GameEndFacts& facts,
                                std::vector<StartedCompanion> started);

}  // namespace vd::instance
