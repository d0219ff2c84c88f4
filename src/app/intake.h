#pragma once

// The GUI side of the workers' one-answer channels: the installs of dropped items, the machine check, the
// patch builds, the engineer search and the companion starter. Each is read without waiting; a channel
// that ended without its answer becomes a fixed text, so no screen waits for ever.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/channel.h"
#include "base/result.h"
#include "games/assetto_corsa/adding/found_item.h"
#include "games/assetto_corsa/machine_check.h"
#include "games/assetto_corsa/patch_site.h"
#include "updater/engineer.h"

namespace vd::instance {
class EngineerNameSlot;
}

namespace vd::app {

struct App;
struct Notice;

using ac::PatchVersions;

inline constexpr std::string_view k_copy_stopped = "the copy stopped without saying why";
inline constexpr std::string_view k_download_stopped = "the download stopped without saying why";
inline constexpr std::string_view k_list_stopped = "the list stopped arriving without saying why";

// What the install worker sends: the installed path, or why it failed.
using InstallAnswer = Result<std::string>;

struct InstallNotStarted {};
struct InstallInstalling {
    Receiver<InstallAnswer> answer;
};
struct InstallInstalled {
    std::string text;
};
struct InstallFailed {
    std::string text;
};
using InstallState = std::variant<InstallNotStarted, InstallInstalling, InstallInstalled, InstallFailed>;

// One installable item from a dropped path, and how its install goes.
struct DroppedEntry {
    InstallState install;
    ac::FoundItem item;
    std::optional<std::string> already_at;
};

// The patch builds list and a build fetch.
using PatchListAnswer = Result<PatchVersions>;
using PatchFetchAnswer = std::string;  // the outcome, success or failure, as one line

struct BuildsIdle {};
struct BuildsListing {
    Receiver<PatchListAnswer> answer;
};
struct BuildsListed {
    PatchVersions versions;
};
struct BuildsFetching {
    Receiver<PatchFetchAnswer> answer;
};
struct BuildsListFailed {
    std::string text;
};
using PatchBuilds = std::variant<BuildsIdle, BuildsListing, BuildsListed, BuildsFetching, BuildsListFailed>;

// Each polls its channel once; all answers have been taken when they return.
void poll_dropped_installs(std::vector<DroppedEntry>& entries);
void take_machine_check(ac::MachineCheck& check);
void take_patch_builds(PatchBuilds& builds, std::optional<std::string>& chosen_build,
                       std::string& last_press);
// The engineer's answer, then (every frame) its program's file name into the watcher's slot.
void take_engineer_search(Receiver<updater::FoundEngineer>& search, std::optional<std::string>& path,
                          std::optional<std::string>& version, instance::EngineerNameSlot& name_slot);
// Every waiting answer becomes a notice; the started ones are remembered for the game's close.
void take_companion_starts(App& app, double now);

// The build the list suggests: the recommended one, else the last listed, else none.
std::optional<std::string> suggested_build(const PatchVersions& versions);

}  // namespace vd::app
