#include "app/settings/bridge_section.h"

#include <fmt/format.h>

#include "app/settings/rows.h"
#include "kit/text.h"
#include "net/address_rule.h"
#include "platform/paths.h"
#include "updater/bridge.h"

namespace vd::settings {

BridgeLook look_for_bridge(const platform::Os& os) {
    BridgeLook look;
    look.installed = updater::choose_installed_bridge(os);
    if (look.installed) {
        look.version = updater::bridge_marker_memo().version_at(*look.installed);
        return look;
    }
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
    if (api && !api->empty() && net::address_may_be_fetched(*api))
        return updater::bridge_releases_address(*api);
    return updater::bridge_releases_address(updater::k_default_release_api);
}

bool bridge_section(const platform::Os& os) {
    // One look a frame serves the value and the button: within a frame the answer cannot differ.
    const BridgeLook look = look_for_bridge(os);
    value_row("ON THIS MACHINE", bridge_value_text(look));
    hint_text("Lets Lapwise read the game on Linux. Installed for you when it is missing.");
    if (look.installed) return false;
    ImGui::Dummy({0, 8});
    return action_button("FETCH IT", true).clicked;
}

std::string fetch_bridge(const platform::Os& os, const updater::BridgeFetchSetup& setup) {
    auto releases = updater::query_bridge_releases(bridge_releases_address_for(os), setup);
    if (!releases) return releases.error().text;
    auto pick = updater::pick_bridge_offer(updater::bridge_offers(*releases));
    if (!pick) return pick.error().text;
    const std::string program = os.own_executable();
    if (program.empty()) return "could not find where this program is";
    const std::string_view folder = platform::parent_folder(program);
    if (folder.empty()) return "this program is not in a folder";
    const std::string target = platform::join(folder, updater::k_bridge_program);
    auto installed = updater::install_bridge_download(*pick, target, setup);
    if (!installed) return installed.error().text;
    return "the bridge is now at " + kit::path_text(*installed);
}

}  // namespace vd::settings
