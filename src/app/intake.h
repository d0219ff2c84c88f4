#pragma once

// The GUI side of the workers' one-answer channels: the installs of dropped items, the machine check, the
// patch builds, the engineer search and the companion starter. Each is read without waiting; a channel
// that ended without its answer becomes a fixed text, so no screen waits for ever.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/channel.h"
#include "base/result.h"
#include "games/assetto_corsa/adding/found_item.h"
#include "games/assetto_corsa/adding/install.h"
#include "games/assetto_corsa/machine/machine_check.h"
#include "peers/patch_site.h"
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
using InstallAnswer = ac::InstallMessage;

struct InstallNotStarted {};
struct InstallCopying {
    Receiver<InstallAnswer> answer;
};
struct InstallInstalled {
    std::string text;
};
struct InstallCopyFailed {
    std::string text;
};
using InstallState = std::variant<InstallNotStarted, InstallCopying, InstallInstalled, InstallCopyFailed>;

// One recognised item of a drop, and how its copy goes.
struct DroppedItem {
    InstallState state;
    ac::FoundItem item;
    // Where the item already is in the game, worked out when it was added.
    std::optional<std::string> installed_at;
    // Bytes written of the bytes expected, while it copies.
    std::shared_ptr<ac::InstallProgress> progress;
};

// What the "scan-drop" worker sends for each dropped path: the items found in it, each with where it
// already is in the game.
struct ScannedDrop {
    std::string path;
    std::vector<ac::FoundItem> items;
    std::vector<std::optional<std::string>> installed_at;
    std::optional<std::string> damage;  // why the dropped archive could not be read
};

// One drop's paths, read on a worker of its own so the window keeps drawing: an archive of a hundred
// thousand names takes a second.
struct DropScan {
    std::vector<std::string> paths;
    std::size_t taken = 0;  // paths whose answer the window has taken
    Receiver<ScannedDrop> answers;
    // Folder entries and archive names read so far, of all its paths.
    std::shared_ptr<std::atomic<std::uint64_t>> read = std::make_shared<std::atomic<std::uint64_t>>(0);
};

// The window was asked to close while a copy went into the game: it stays open and waits for the copy,
// unless the player stops it.
struct CloseWait {
    bool asked = false;
    bool letting_go = false;  // STOP AND CLOSE was pressed: the next close is not held
};

// A dropped archive that could not be read (cut off, damaged), and the reader's reason.
struct DamagedDrop {
    std::string path;
    std::string why;
};

// What was dropped in this run: never stored.
struct DroppedContent {
    std::vector<DroppedItem> items;
    std::vector<std::string> not_recognised;  // the dropped paths in which nothing was recognised
    std::vector<DamagedDrop> damaged;         // the dropped archives that could not be read
    // Drops still being read, oldest first; their items are listed in the order things were dropped.
    std::vector<DropScan> scans;
    CloseWait close_wait;
};

// The GET A BUILD card: the site's list of builds and a build's fetch.
using PatchListAnswer = ac::PatchListMessage;

struct PatchIdle {};
struct PatchAsking {
    Receiver<PatchListAnswer> answer;
};
struct PatchOffered {
    PatchVersions versions;
};
struct PatchFetching {
    std::string version;
    Receiver<ac::PatchFetchOutcome> answer;
    std::shared_ptr<std::atomic<std::uint64_t>> received;
};
struct PatchFailed {
    std::string text;
};
using PatchBuildsState = std::variant<PatchIdle, PatchAsking, PatchOffered, PatchFetching, PatchFailed>;

struct PatchBuilds {
    std::optional<std::string> chosen;      // what INSTALL IT fetches
    std::optional<std::string> last_press;  // the last fetch's outcome, kept until the next one reports
    PatchBuildsState state;
    // A fetch has reported: the card hands it on once, so its page looks at the game folder again.
    bool patch_touched = false;
};

// Step 9: the dropped paths go to a worker that reads them (a drop while another is read gets a worker of
// its own); the LIBRARY's Add content view opens.
void add_dropped_paths(App& app, const std::vector<std::string>& paths);
// Step 3: each read path's items (or the miss), in the order dropped, then the copies' answers.
void take_install_answers(DroppedContent& dropped);
// "reading abc.zip", with the count of entries read once it is long.
std::string reading_drop_text(const DropScan& scan);
// Step 5: the patch site's list or a fetch's outcome.
void poll_patch_builds(PatchBuilds& builds);
// After a copy went in: the content is scanned again and the lists of what was dropped start over, once
// no copy is still under way, so no copy's answer goes unseen. Copies that failed stay listed.
bool look_again_after_install_due(const DroppedContent& dropped);
void look_at_content_again(App& app);
// What a look-again keeps of the drops: the copies that failed, so their texts stay on show.
void forget_dropped_content(DroppedContent& dropped);

// Each polls its channel once; all answers have been taken when they return.
void take_machine_check(ac::MachineCheck& check);
// The engineer's answer, then (every frame) its program's file name into the watcher's slot.
void take_engineer_search(Receiver<updater::FoundEngineer>& search, std::optional<std::string>& path,
                          std::optional<std::string>& version, instance::EngineerNameSlot& name_slot);
// Every waiting answer becomes a notice; the started ones are remembered for the game's close.
void take_companion_starts(App& app, double now);

// The build the list suggests: the recommended one, else the last listed, else none.
std::optional<std::string> suggested_build(const PatchVersions& versions);

}  // namespace vd::app
