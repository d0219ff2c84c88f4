#pragma once

// The machine check: a worker thread ("ask-the-machine") that gathers what the launcher shows about this
// machine (the game folder, whether the game's race.ini is in place, the Steam account, the shader patch)
// and sends it once.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>

#include "base/channel.h"
#include "base/result.h"
#include "games/assetto_corsa/content/csp.h"
#include "games/assetto_corsa/machine/steam.h"
#include "platform/platform.h"

namespace vd::ac {

struct MachineFacts {
    std::optional<std::string> game_folder;
    std::optional<std::string> race_ini;  // <game's Documents>/cfg/race.ini; none without that folder
    std::optional<SteamUser> steam_user;
    std::optional<ShaderPatchState> patch;  // none without a game folder
    bool race_ini_ok = false;               // race_ini names a plain file
    // A configured Documents folder the game does not read, and what is used instead.
    std::optional<std::string> documents_warning;
    // What of the player's launch options in Steam the game's start cannot apply (off Windows).
    std::optional<std::string> launch_options_warning;
    bool operator==(const MachineFacts&) const = default;
};

// The thread's body: gathers the facts for `game_folder` (with the configured Documents folder) and sends
// them once; a receiver that is gone loses them silently.
void check_machine(const Sender<MachineFacts>& sender, const platform::Os& os,
                   std::optional<std::string> game_folder, std::optional<std::string> documents_override);

// Starts the thread a check runs on: the program's starts a named thread; a test's may fail as a machine out
// of threads does, dropping `work` unrun.
using CheckThreadStarter = Result<std::jthread> (*)(std::string_view name, std::function<void()> work);
Result<std::jthread> start_check_thread(std::string_view name, std::function<void()> work);

// What the application keeps of the checks: the game folder of the latest one and either the receiver of
// a check still running or the answer received. Lives on the window's thread.
struct MachineCheck {
    // Outer none: no check yet; inner none: a check made without a game folder.
    std::optional<std::optional<std::string>> checked_game_folder;
    std::variant<Receiver<MachineFacts>, MachineFacts> slot{MachineFacts{}};
    CheckThreadStarter start_thread = start_check_thread;

    // Starts a check, dropping whatever the slot held: an earlier check still running then sends to no
    // one. When its thread can't start, the slot waits on a receiver closed without an answer.
    void start(const platform::Os& os, std::optional<std::string> game_folder,
               const std::optional<std::string>& documents_override);

    // Takes the answer into the slot once it has come; asked once a frame. A check whose thread ended (or
    // never started) without an answer is a stop without a reason.
    enum class Poll { Answered, Waiting, ClosedWithoutAnswer };
    Poll poll();
};

}  // namespace vd::ac
