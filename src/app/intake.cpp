/*
 * Starts the reading of dropped paths and moves what workers send back into the app's state,
 * polling so the caller never waits. A drop goes from `add_dropped_paths` to a worker running
 * `scan_drop`, back through a channel to `take_drop_scans`, and ends as items or misses in
 * `DroppedContent`. Copies, patch builds and searches are polled in the same way, their variant
 * state moving on when an answer comes or the channel closes. Once copies have settled,
 * `look_again_after_install_due` tells when the content should be scanned again.
 */
#include "app/intake.h"

#include <fmt/format.h>

#include "app/app.h"
#include "app/settings/settings_requests.h"
#include "base/text.h"
#include "base/thread.h"
#include "games/assetto_corsa/adding/scan.h"
#include "games/assetto_corsa/content/content_scan.h"
#include "instance/process_watch.h"
#include "platform/paths.h"

namespace vd::app {

namespace {

// Takes all it needs as arguments and never touches the `App`, because it normally runs on a
// worker; `add_dropped_paths` calls it directly when no worker starts.
ScannedDrop scan_drop(const std::string& path, const std::optional<std::string>& game_folder,
                      const std::optional<std::string>& car_id, std::atomic<std::uint64_t>* read) {
    ac::DroppedPathScan scan = ac::scan_dropped(path, read);
    ScannedDrop scanned{path, std::move(scan.items), {}, std::move(scan.damage)};
    // Adds exactly one entry per item, empty when no game folder is known: `take_scanned` pairs
    // the two lists by index.
    for (const ac::FoundItem& item : scanned.items)
        scanned.installed_at.push_back(game_folder ? ac::installed_item_path(item, *game_folder, car_id)
                                                   : std::nullopt);
    return scanned;
}

// Damage and items are independent: a damaged archive is reported and any items found in it are
// still listed. Only a path with neither counts as not recognised.
void take_scanned(DroppedContent& dropped, ScannedDrop scanned) {
    if (scanned.damage)
        dropped.damaged.push_back({utf8_lossy(scanned.path), utf8_lossy(*scanned.damage)});
    else if (scanned.items.empty())
        dropped.not_recognised.push_back(utf8_lossy(scanned.path));
    for (std::size_t i = 0; i < scanned.items.size(); ++i)
        dropped.items.push_back(DroppedItem{InstallNotStarted{}, std::move(scanned.items[i]),
                                            std::move(scanned.installed_at[i]), nullptr});
}

// The oldest drops' answers, as far as they have come; a later drop waits for the ones before it.
void take_drop_scans(DroppedContent& dropped) {
    // Takes the front drop anew on each turn, since erasing a finished one invalidates the
    // reference to it.
    while (!dropped.scans.empty()) {
        DropScan& scan = dropped.scans.front();
        auto got = scan.answers.try_receive();
        if (got) {
            // Answers come one per path in the order of `paths`, so this count is also the index
            // of the next path awaited.
            ++scan.taken;
            take_scanned(dropped, std::move(*got));
            continue;
        }
        // Returns instead of trying the next drop, which keeps the items in the order things were
        // dropped.
        if (got.error() == NoMessage::Empty) return;
        // A worker that ended without a word on some paths recognised nothing in them.
        for (std::size_t i = scan.taken; i < scan.paths.size(); ++i)
            dropped.not_recognised.push_back(utf8_lossy(scan.paths[i]));
        // Reached when the channel has closed, after a complete read too. With three paths and two
        // answers the third was just listed as not recognised; with three answers the loop added
        // nothing.
        dropped.scans.erase(dropped.scans.begin());
    }
}

}  // namespace

std::string reading_drop_text(const DropScan& scan) {
    // Most drops are read in a blink: the count shows only for the long ones.
    constexpr std::uint64_t k_long = 2000;
    // After the last answer `taken` equals the number of paths until the closed channel is
    // noticed, so the index is held at the last path. `paths` must not be empty;
    // `add_dropped_paths` never queues a drop without one.
    const std::size_t at = std::min(scan.taken, scan.paths.size() - 1);
    std::string text = "reading " + utf8_lossy(platform::file_name(scan.paths[at]));
    if (const std::uint64_t read = scan.read->load(); read >= k_long)
        text += fmt::format("  \u00b7  {} entries so far", read);
    return text;
}

void add_dropped_paths(App& app, const std::vector<std::string>& paths) {
    DropScan scan;
    for (const std::string& path : paths)
        if (!path.empty()) scan.paths.push_back(path);
    if (scan.paths.empty()) return;
    // Copied out before the worker starts, so it reads no app state. Both stay empty while there
    // is no catalogue, and the chosen car counts only if its index lies within the car list.
    std::optional<std::string> game_folder;
    std::optional<std::string> car_id;
    if (const auto* c = std::get_if<std::shared_ptr<const ac::Catalogue>>(&app.scan)) {
        game_folder = (*c)->game_folder;
        if (app.chosen_car && *app.chosen_car < (*c)->cars.size()) car_id = (*c)->cars[*app.chosen_car].id;
    }
    auto [sender, receiver] = channel<ScannedDrop>();
    scan.answers = std::move(receiver);
    auto started =
        program_workers().start("scan-drop", WorkerDuty::Reads,
                                [sender = std::move(sender), paths = scan.paths, game_folder, car_id,
                                 read = scan.read, window = app.window] {
                                    for (const std::string& path : paths) {
                                        // Checked before each path, so leaving the program waits
                                        // for one path at most, not for the whole drop.
                                        if (program_workers().leaving() ||
                                            !sender.send(scan_drop(path, game_folder, car_id, read.get())))
                                            return;
                                        if (window) window->request_repaint();
                                    }
                                });
    if (started) {
        app.dropped.scans.push_back(std::move(scan));
    } else {
        // No worker could be started, so the paths are read here, before the function returns.
        // There is no counter to pass, as no progress can be drawn meanwhile.
        for (const std::string& path : scan.paths)
            take_scanned(app.dropped, scan_drop(path, game_folder, car_id, nullptr));
    }
    app.page = Page::Library;
    app.library.view = LibraryView::AddContent;
}

void take_install_answers(DroppedContent& dropped) {
    take_drop_scans(dropped);
    for (DroppedItem& entry : dropped.items) {
        auto* copying = std::get_if<InstallCopying>(&entry.state);
        if (!copying) continue;
        auto got = copying->answer.try_receive();
        // Two layers: `got` tells whether a message came, `*got` whether the copy succeeded. With
        // the channel open but empty, the item stays in InstallCopying for the next poll.
        if (got) {
            if (*got)
                entry.state = InstallInstalled{std::move(**got)};
            else
                entry.state = InstallCopyFailed{got->error().text};
        } else if (got.error() == NoMessage::Closed) {
            entry.state = InstallCopyFailed{std::string(k_copy_stopped)};
        }
    }
}

bool look_again_after_install_due(const DroppedContent& dropped) {
    bool installed = false;
    for (const DroppedItem& entry : dropped.items) {
        // One copy under way holds the answer back even if others are done. One installed and one
        // failed gives true; only failed ones give false.
        if (std::holds_alternative<InstallCopying>(entry.state)) return false;
        installed = installed || std::holds_alternative<InstallInstalled>(entry.state);
    }
    return installed;
}

void forget_dropped_content(DroppedContent& dropped) {
    // Call this only when no copy is under way: an InstallCopying entry would be erased along with
    // its receiver. Drops still being read are left alone.
    std::erase_if(dropped.items, [](const DroppedItem& entry) {
        return !std::holds_alternative<InstallCopyFailed>(entry.state);
    });
    dropped.not_recognised.clear();
    dropped.damaged.clear();
}

void look_at_content_again(App& app) {
    settings::SettingsOutcome outcome;
    outcome.look_again = true;
    apply_settings_change(app, outcome, selection_snapshot(app));
}

void take_machine_check(ac::MachineCheck& check) {
    // Default facts fill the slot when the check ended without an answer, so it does not stay
    // open.
    if (check.poll() == ac::MachineCheck::Poll::ClosedWithoutAnswer) check.slot = ac::MachineFacts{};
}

std::optional<std::string> suggested_build(const PatchVersions& versions) {
    if (versions.recommended) return versions.recommended;
    if (!versions.versions.empty()) return versions.versions.back();
    return std::nullopt;
}

void poll_patch_builds(PatchBuilds& builds) {
    if (auto* fetching = std::get_if<PatchFetching>(&builds.state)) {
        auto got = fetching->answer.try_receive();
        if (got) {
            builds.last_press = std::move(got->text);
            // Set for a fetch that reported, whatever its text says, but not for one whose channel
            // just closed.
            builds.patch_touched = true;
            builds.state = PatchIdle{};
        } else if (got.error() == NoMessage::Closed) {
            builds.last_press = std::string(k_download_stopped);
            builds.state = PatchIdle{};
        }
    } else if (auto* asking = std::get_if<PatchAsking>(&builds.state)) {
        auto got = asking->answer.try_receive();
        if (got) {
            if (*got) {
                // Must come before the next line, which moves the versions out of the answer.
                builds.chosen = suggested_build(**got);
                builds.state = PatchOffered{std::move(**got)};
            } else {
                builds.state = PatchFailed{got->error().text};
            }
        } else if (got.error() == NoMessage::Closed) {
            builds.state = PatchFailed{std::string(k_list_stopped)};
        }
    }
}

void take_engineer_search(Receiver<updater::FoundEngineer>& search, std::optional<std::string>& path,
                          std::optional<std::string>& version, instance::EngineerNameSlot& name_slot) {
    // A search that ended without a word found nothing: the two stay empty.
    if (auto got = search.try_receive()) {
        path = std::move(got->path);
        version = std::move(got->version);
        search = {};
    }
    // Outside the `if`, so the slot follows `path` even when no search has just answered.
    name_slot.set(instance::engineer_name_of(path));
}

void take_companion_starts(App& app, double now) {
    if (!app.companion_starts) return;
    while (auto got = app.companion_starts->try_receive()) {
        app.notice = Notice{instance::companion_notice(*got), now};
        // Only an outcome holding a process id is remembered as started; another outcome leaves
        // just its notice.
        if (const auto* pid = std::get_if<std::uint32_t>(&got->outcome))
            app.started_companions.push_back({got->name, *pid, got->program, got->start_mark});
    }
}

}  // namespace vd::app
