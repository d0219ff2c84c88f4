/*
 * Finds the bridge on the disk, words what was found and fetches the program on a worker when it
 * is missing. Drawing only reports which button was pressed; a fetch begins when the place from
 * bridge_fetch_place is given to start_bridge_fetch, and take_bridge_fetch is then polled for its
 * one line. While it runs, window and worker meet only in the fetch's atomics and its channel, so
 * neither waits for the other.
 */
#include "app/settings/bridge_section.h"

#include <fmt/format.h>

#include "app/settings/rows.h"
#include "base/thread.h"
#include "kit/text.h"
#include "net/address_rule.h"
#include "platform/paths.h"
#include "updater/bridge.h"

namespace vd::settings {

BridgeLook look_for_bridge(const platform::Os& os) {
    BridgeLook look;
    look.installed = updater::choose_installed_bridge(os);
    if (look.installed) {
        // The version may stay empty although a bridge is installed; bridge_value_text then calls
        // it older than its own marker.
        look.version = updater::bridge_marker_memo().version_at(*look.installed);
        return look;
    }
    // The old program is looked for beside each place the bridge could be, in the candidates'
    // order, and the first hit ends the search. A folder that bears the name does not count.
    for (const std::string& candidate : updater::bridge_candidates(os)) {
        const std::string old = platform::join(platform::parent_folder(candidate), k_old_bridge_program);
        if (platform::file_kind(old) == platform::FileKind::File) {
            look.old_name = old;
            break;
        }
    }
    return look;
}

std::string bridge_value_text(const BridgeLook& look) {
    if (look.installed) {
        const std::string path = kit::path_text(*look.installed);
        if (!look.version) return "older than its own version marker \u2014 " + path;
        return fmt::format("{} \u2014 {}", *look.version, path);
    }
    if (look.old_name) {
        return fmt::format(
            "not installed \u2014 {} is there, which is the bridge under the name it had before it became "
            "its own "
            "project. It cannot carry the in-game panel.",
            kit::path_text(*look.old_name));
    }
    return "not installed \u2014 without it the engineer cannot see the game at all, because the game's "
           "shared "
           "memory never leaves the Proton prefix";
}

std::string bridge_releases_address_for(const platform::Os& os) {
    const auto api = os.env("VELODECK_RELEASE_API");
    // An empty variable counts as unset, and an address the rule refuses falls back to the default
    // without a word.
    if (api && !api->empty() && net::address_may_be_fetched(*api))
        return updater::bridge_releases_address(*api);
    return updater::bridge_releases_address(updater::k_default_release_api);
}

BridgePress bridge_section(const platform::Os& os, const BridgeFetch* fetching,
                           const std::function<void(std::string_view)>& spinner) {
    // One look a frame serves the value and the button: within a frame the answer cannot differ.
    const BridgeLook look = look_for_bridge(os);
    value_row("ON THIS MACHINE", bridge_value_text(look));
    hint_text("Lets Lapwise read the game on Linux. Installed for you when it is missing.");
    if (fetching) {
        ImGui::Dummy({0, 8});
        spinner(fetching_bridge_text(fetching->shared->received.load(), fetching->shared->total.load()));
        ImGui::Dummy({0, 6});
        // Once a stop has been asked for the button is no longer drawn, but the progress stays for
        // as long as a fetch is passed in.
        if (fetching->shared->stop.load()) return BridgePress::None;
        return action_button("STOP", false).clicked ? BridgePress::Stop : BridgePress::None;
    }
    if (look.installed) return BridgePress::None;
    ImGui::Dummy({0, 8});
    return action_button("FETCH IT", true).clicked ? BridgePress::FetchIt : BridgePress::None;
}

Result<BridgeFetchPlace> bridge_fetch_place(const platform::Os& os) {
    const std::string program = os.own_executable();
    if (program.empty()) return fail("could not find where this program is");
    const std::string_view folder = platform::parent_folder(program);
    if (folder.empty()) return fail("this program is not in a folder");
    return BridgeFetchPlace{bridge_releases_address_for(os),
                            platform::join(folder, updater::k_bridge_program)};
}

// Runs on the worker and blocks it until done. Each step needs the one before, so the first
// failure ends the fetch and its text becomes the line; success and failure reach the window the
// same way, as words.
std::string fetch_bridge(const BridgeFetchPlace& place, const updater::BridgeFetchSetup& setup) {
    auto releases = updater::query_bridge_releases(place.releases, setup);
    if (!releases) return releases.error().text;
    auto pick = updater::pick_bridge_offer(updater::bridge_offers(*releases));
    if (!pick) return pick.error().text;
    auto installed = updater::install_bridge_download(*pick, place.target, setup);
    if (!installed) return installed.error().text;
    return "the bridge is now at " + kit::path_text(*installed);
}

Result<BridgeFetch> start_bridge_fetch(BridgeFetchPlace place, updater::BridgeFetchSetup setup,
                                       std::function<void()> repaint) {
    auto [sender, receiver] = channel<std::string>();
    BridgeFetch fetch{std::move(receiver)};
    // Both callbacks hold the shared state by shared pointer, so it outlives the returned
    // BridgeFetch if that is dropped while the worker still runs.
    setup.stop = [shared = fetch.shared] { return shared->stop.load(); };
    // `repaint` is copied here because the original is moved into the worker's own function below.
    setup.progress = [shared = fetch.shared, repaint](std::uint64_t received,
                                                      std::optional<std::uint64_t> total) {
        shared->received = received;
        // An unknown size is stored as 0, which fetching_bridge_text reads as no size.
        shared->total = total.value_or(0);
        if (repaint) repaint();
    };
    // The worker's function owns the only sender. If it ends without sending, the channel closes
    // and take_bridge_fetch can tell that from a fetch still running.
    auto started = program_workers().start("bridge-fetch", WorkerDuty::Writes,
                                           [sender = std::move(sender), place = std::move(place),
                                            setup = std::move(setup), repaint = std::move(repaint)] {
                                               (void)sender.send(fetch_bridge(place, setup));
                                               // Repaints after the send, so the frame this asks
                                               // for can find the answer waiting.
                                               if (repaint) repaint();
                                           });
    if (!started) return std::unexpected(started.error());
    return fetch;
}

// Never waits, so it can be called every frame. Stop polling once it has given a line: the sender
// goes away with the worker, and a later call would meet a closed channel and give the fixed line.
std::optional<std::string> take_bridge_fetch(BridgeFetch& fetch) {
    auto got = fetch.answer.try_receive();
    if (got) return std::move(*got);
    if (got.error() == NoMessage::Closed) return std::string(k_bridge_fetch_stopped_without_a_word);
    return std::nullopt;
}

std::string fetching_bridge_text(std::uint64_t received, std::uint64_t total) {
    // Nothing received means the release list may still be on its way, so a known total is not
    // shown yet.
    if (received == 0) return "asking for the bridge's releases";
    const auto size = [](std::uint64_t bytes) {
        constexpr std::uint64_t k_mib = 1024 * 1024;
        // Kilobytes are rounded up, so a single byte reads as 1 KB and not 0 KB. From 1048576
        // bytes on the text changes to megabytes with one decimal: 1572864 bytes read as 1.5 MB.
        if (bytes < k_mib) return fmt::format("{} KB", (bytes + 1023) / 1024);
        return fmt::format("{:.1f} MB", static_cast<double>(bytes) / k_mib);
    };
    if (total > 0) return fmt::format("fetching the bridge \u00b7 {} of {}", size(received), size(total));
    return fmt::format("fetching the bridge \u00b7 {} so far", size(received));
}

}  // namespace vd::settings
