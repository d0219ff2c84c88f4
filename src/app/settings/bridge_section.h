#pragma once

// THE BRIDGE on THIS MACHINE: whether memlink.exe is here, where and which version it says it is, and,
// while it is missing, FETCH IT, which asks the bridge's releases for one and installs it beside the
// program.

#include <optional>
#include <string>
#include <string_view>

#include "peers/bridge_fetch.h"
#include "platform/platform.h"

namespace vd::settings {

// What the section found on the disk.
struct BridgeLook {
    std::optional<std::string> installed;  // the bridge shown as installed
    std::optional<std::string> version;    // its marker, when it has one
    std::optional<std::string> old_name;   // shm-bridge.exe, looked for only when none is installed
    bool operator==(const BridgeLook&) const = default;
};

inline constexpr std::string_view k_old_bridge_program = "shm-bridge.exe";

BridgeLook look_for_bridge(const platform::Os& os);

// The value after ON THIS MACHINE.
std::string bridge_value_text(const BridgeLook& look);

// The release list's address: the API named by VELODECK_RELEASE_API when it is one that may be fetched,
// else the public one.
std::string bridge_releases_address_for(const platform::Os& os);

// Draws the section's body; true when FETCH IT was pressed.
bool bridge_section(const platform::Os& os);

// The fetch a press asks for, run after the view's sections: the release list, the pick and the install
// beside the program. The one line to show.
std::string fetch_bridge(const platform::Os& os, const updater::BridgeFetchSetup& setup);

}  // namespace vd::settings
