#pragma once

// The process watcher: every 2 seconds, whether Steam runs, whether the game runs, and whether the
// engineer runs and under which process id. It looks at the machine's list of processes and matches
// executable file names only; it never opens a process.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "base/channel.h"
#include "base/clock.h"
#include "platform/platform.h"

namespace vd::instance {

inline constexpr std::string_view k_steam_program = "steam.exe";
// Steam's Linux client, native or Flatpak alike, is the program "steam" in its "ubuntu12_32" folder.
inline constexpr std::string_view k_steam_client = "steam";
inline constexpr std::string_view k_steam_client_folder = "ubuntu12_32";
inline constexpr std::string_view k_game_program = "acs.exe";
inline constexpr Clock::Duration k_watch_period = std::chrono::seconds(2);

struct RunningPrograms {
    bool steam_running = false;
    bool game_running = false;
    std::optional<std::uint32_t> engineer_pid;
    bool operator==(const RunningPrograms&) const = default;
};

// The engineer's file name the watcher looks for. The GUI thread writes it, the watcher reads it; the lock
// is held only to copy or replace the text.
class EngineerNameSlot {
  public:
    void set(std::optional<std::string> name);
    std::optional<std::string> get() const;

  private:
    mutable std::mutex lock_;
    std::optional<std::string> name_;
};

// What the slot should hold for an engineer path: its last component as text, none without a path or a
// file name.
std::optional<std::string> engineer_name_of(const std::optional<std::string>& engineer_path);

// Same length in bytes and equal once ASCII A to Z are read as a to z; nothing else is folded or trimmed.
bool program_name_matches(std::string_view exe_name, std::string_view wanted);

// The Steam client by what it is: "steam.exe" as Windows shows it, or the Linux client in its own
// folder (a "steam" anywhere else, such as the script that starts the client, is not it).
bool is_steam_client(const platform::ProcessInfo& process);

// Each takes a fresh snapshot; a snapshot that cannot be had matches nothing.
bool process_running(const platform::Os& os, std::string_view program_name);
std::optional<std::uint32_t> find_process(const platform::Os& os, std::string_view program_name);

// One report from one snapshot of the machine's processes: Steam, the game and (only with a name) the
// first process of the engineer's name.
RunningPrograms look_at_processes(const platform::Os& os, const std::optional<std::string>& engineer_name);

// The body of the "watch-processes" thread: a report at once and then every `period`, sent whether or
// not anything changed; a report that differs from the one before also asks for a frame, so the window
// shows a game that came or went without waiting for input. Returns once the receiver is gone or `stop`
// is requested; a stop ends the wait between cycles at once. A report equal to the last one still waiting
// is not queued again, so while nothing takes them the waiting reports grow only by changes, and none is
// ever dropped: each start and end of the game is seen, however late.
void watch_processes(const platform::Os& os, const Sender<RunningPrograms>& reports,
                     const std::shared_ptr<EngineerNameSlot>& engineer_name,
                     const std::function<void()>& request_repaint, Clock& clock, Clock::Duration period,
                     std::stop_token stop = {});

// What the application keeps of the watcher.
struct ProcessWatch {
    Receiver<RunningPrograms> reports;
    std::shared_ptr<EngineerNameSlot> engineer_name = std::make_shared<EngineerNameSlot>();
    std::optional<RunningPrograms> latest;    // none until the first report
    std::optional<RunningPrograms> previous;  // the state before the latest change
    // Last, so it goes first: the watcher is stopped and joined before anything it reads is gone.
    std::jthread worker;
};

// Starts the watcher on its own thread, stopped and joined when the returned watch is destroyed, so
// `os` and `clock` need only outlive the watch. When the thread cannot be started the receiver is
// closed and no report ever arrives.
ProcessWatch start_process_watch(const platform::Os& os, std::function<void()> request_repaint,
                                 Clock& clock = real_clock());

}  // namespace vd::instance
