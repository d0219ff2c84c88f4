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
// It also keeps the last choice with what it was made from: the program's and the working folder, and for
// each place a bridge may be, the file there or, where there is none, the nearest folder above it (a file
// appearing below a folder changes the folder's time). While none of them changed, choosing again costs
// one look at each of those few places and no reading or resolving. A place changed within the second
// before the choice is not trusted to show the next change (file times are coarse): such a choice is not
// kept.
class BridgeMarkerMemo {
  public:
    std::optional<std::string> version_at(std::string_view path);

    // One place looked at, as it was when a choice was made.
    struct Stamp {
        std::string path;
        platform::FileKind kind = platform::FileKind::Missing;
        std::uint64_t size = 0;
        std::int64_t modified_ns = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Choice {
        std::string program;
        std::string working_folder;
        std::vector<Stamp> stamps;
        std::optional<std::string> chosen;
    };
    // The last choice made for this program and working folder while none of its places changed.
    std::optional<std::optional<std::string>> choice_for(std::string_view program,
                                                         std::string_view working_folder);
    // Keeps `choice` unless a place it was made from changed in the second before `now_ns` (Unix epoch).
    void keep_choice(Choice choice, std::int64_t now_ns);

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

// What is at `path` now, or failing that at the nearest folder above it.
BridgeMarkerMemo::Stamp bridge_place_stamp(std::string_view path);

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
