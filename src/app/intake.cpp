#include "app/intake.h"

#include <fmt/format.h>

#include "app/app.h"
#include "instance/process_watch.h"

namespace vd::app {

void poll_dropped_installs(std::vector<DroppedEntry>& entries) {
    for (DroppedEntry& entry : entries) {
        auto* installing = std::get_if<InstallInstalling>(&entry.install);
        if (!installing) continue;
        auto got = installing->answer.try_receive();
        if (got) {
            if (*got)
                entry.install = InstallInstalled{std::move(**got)};
            else
                entry.install = InstallFailed{got->error().text};
        } else if (got.error() == NoMessage::Closed) {
            entry.install = InstallFailed{std::string(k_copy_stopped)};
        }
    }
}

void take_machine_check(ac::MachineCheck& check) {
    if (check.poll() == ac::MachineCheck::Poll::ClosedWithoutAnswer) check.slot = ac::MachineFacts{};
}

std::optional<std::string> suggested_build(const PatchVersions& versions) {
    if (versions.recommended) return versions.recommended;
    if (!versions.versions.empty()) return versions.versions.back();
    return std::nullopt;
}

void take_patch_builds(PatchBuilds& builds, std::optional<std::string>& chosen_build,
                       std::string& last_press) {
    if (auto* fetching = std::get_if<BuildsFetching>(&builds)) {
        auto got = fetching->answer.try_receive();
        if (got) {
            last_press = std::move(*got);
            builds = BuildsIdle{};
        } else if (got.error() == NoMessage::Closed) {
            last_press = std::string(k_download_stopped);
            builds = BuildsIdle{};
        }
    } else if (auto* listing = std::get_if<BuildsListing>(&builds)) {
        auto got = listing->answer.try_receive();
        if (got) {
            if (*got) {
                chosen_build = suggested_build(**got);
                builds = BuildsListed{std::move(**got)};
            } else {
                builds = BuildsListFailed{got->error().text};
            }
        } else if (got.error() == NoMessage::Closed) {
            builds = BuildsListFailed{std::string(k_list_stopped)};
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
    name_slot.set(instance::engineer_name_of(path));
}

void take_companion_starts(App& app, double now) {
    if (!app.companion_starts) return;
    while (auto got = app.companion_starts->try_receive()) {
        app.notice = Notice{instance::companion_notice(*got), now};
        if (const auto* pid = std::get_if<std::uint32_t>(&got->outcome))
            app.started_companions.push_back({got->name, *pid, got->program});
    }
}

}  // namespace vd::app
