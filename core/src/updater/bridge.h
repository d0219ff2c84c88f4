#pragma once

// Where the bridge (memlink.exe) is on this machine and which of the bridges found counts as installed.
// Read-only: whatever cannot be read counts as absent.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lib/version_marker.h"
#include "platform/platform.h"

namespace vd::updater {

inline constexpr std::string_view k_bridge_program = "memlink.exe";

// The version the installed choice prefers: the bridge library's own, which is what a bridge built
// alongside this launcher says it is.
inline constexpr std::string_view preferred_installed_version = memlink::expected_bridge_version;

// The version marker of the file at `path`, reading it whole; none when it cannot be read.
std::optional<std::string> bridge_version_at(std::string_view path);

// Bridge markers remembered per file and checked against its size and modification time, so a bridge
// of several megabytes is read again only once it changed. Shared by the GUI thread and any worker that
// asks: the lock guards the table.
// It also keeps the last choice with the size and time of every candidate it was made from: while none
// of them changed, choosing again costs one look at each candidate and no reading or resolving.
class BridgeMarkerMemo {
  public:
    std::optional<std::string> version_at(std::string_view path);

    // What a candidate was when a choice was made: absent, or a file of this size and time.
    struct Stamp {
        bool file = false;
        std::uint64_t size = 0;
        std::int64_t modified_ns = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Choice {
        std::vector<std::string> candidates;
        std::vector<Stamp> stamps;
        std::optional<std::string> chosen;
    };
    // The choice made from exactly these candidates in exactly these states, if it is the last one made.
    std::optional<std::optional<std::string>> choice_for(const std::vector<std::string>& candidates,
                                                         const std::vector<Stamp>& stamps);
    void keep_choice(Choice choice);

  private:
    struct Seen {
        std::uint64_t size = 0;
        std::int64_t modified_ns = 0;
        std::optional<std::string> version;
    };
    std::mutex mutex_;
    std::map<std::string, Seen, std::less<>> seen_;
    std::optional<Choice> last_choice_;
};

// The one the launcher uses.
BridgeMarkerMemo& bridge_marker_memo();

// Every place a bridge may be, in order: beside the program (and in its Linux folder), in the build
// output folders of a checkout above it, and in the working folder.
std::vector<std::string> bridge_candidates(const platform::Os& os);

// True when the canonical form of `path` (or the path itself when it cannot be resolved) is new to
// `seen`; it is then added.
bool note_canonical_path(std::set<std::string>& seen, std::string_view path);

// The candidates that are files, each place once, in the form they were built.
std::vector<std::string> find_bridge_executables(const platform::Os& os);

// The first bridge found whose marker says `preferred_installed_version`, else the first found.
// `memo` none: every candidate is read afresh.
std::optional<std::string> choose_installed_bridge(const platform::Os& os, BridgeMarkerMemo* memo);
inline std::optional<std::string> choose_installed_bridge(const platform::Os& os) {
    return choose_installed_bridge(os, &bridge_marker_memo());
}

}  // namespace vd::updater
