#pragma once

// THE BRIDGE on THIS MACHINE: whether memlink.exe is here, where and which version it says it is, and,
// while it is missing, FETCH IT, which asks the bridge's releases for one and installs it beside the
// program.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/channel.h"
#include "base/result.h"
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

inline constexpr std::string_view k_bridge_fetch_stopped_without_a_word =
    "the fetch stopped without saying why";

// FETCH IT under way on its "bridge-fetch" worker: its one line arrives on `answer`. The window reads how
// far the download is and may ask it to stop.
struct BridgeFetch {
    struct Shared {
        std::atomic<std::uint64_t> received{0};
        std::atomic<std::uint64_t> total{0};  // 0 until the peer announces a size
        std::atomic<bool> stop{false};
    };
    Receiver<std::string> answer;
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
};

// Where a fetch asks for the bridge and where it puts it, worked out on the window's thread so the worker
// needs nothing of the machine. Fails with the line to show.
struct BridgeFetchPlace {
    std::string releases;
    std::string target;
};
Result<BridgeFetchPlace> bridge_fetch_place(const platform::Os& os);

// The release list, the pick and the install: the one line to show.
std::string fetch_bridge(const BridgeFetchPlace& place, const updater::BridgeFetchSetup& setup);

// Starts `fetch_bridge` on a worker, its stop and progress wired to the returned fetch's shared state;
// `repaint` is called as the download moves and once it has answered.
Result<BridgeFetch> start_bridge_fetch(BridgeFetchPlace place, updater::BridgeFetchSetup setup,
                                       std::function<void()> repaint);

// The fetch's line once it has answered (a fixed one when its worker ended without); none while it runs.
std::optional<std::string> take_bridge_fetch(BridgeFetch& fetch);

// The words beside the spinner while a fetch runs: the megabytes so far, of the size when known.
std::string fetching_bridge_text(std::uint64_t received, std::uint64_t total);

enum class BridgePress : std::uint8_t { None, FetchIt, Stop };

// Draws the section's body: FETCH IT while the bridge is missing and no fetch runs (one at a time); while
// one runs, how far it is and STOP. `spinner` draws the turning mark and its words.
BridgePress bridge_section(const platform::Os& os, const BridgeFetch* fetching,
                           const std::function<void(std::string_view)>& spinner);

}  // namespace vd::settings
