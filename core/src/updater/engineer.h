#pragma once

// Finding the engineer (Lapwise) on this machine and the version its executable declares about itself.
// The search runs once per run on the "ask-the-engineer" worker, which sends one `FoundEngineer`.

#include <optional>
#include <string>
#include <string_view>

#include "base/channel.h"
#include "platform/platform.h"

namespace vd::updater {

struct FoundEngineer {
    std::optional<std::string> path;     // none: nothing found
    std::optional<std::string> version;  // none without a path, an unreadable file or no valid marker
    bool operator==(const FoundEngineer&) const = default;
};

inline constexpr std::string_view k_engineer_program = "lapwise.exe";

// Where the engineer is: the configured path when it names a file, else beside the launcher (also in its
// "Lapwise" and "lapwise-engineer" folders), else in the folders of PATH, else in those two folders under
// the program folders of the game's Proton prefix. None when none of them has it.
std::optional<std::string> find_engineer(const platform::Os& os,
                                         const std::optional<std::string>& configured);

// The text of the first valid "LAPW-APP-VERSION=<version>;" in the bytes: 1 to 31 characters, a digit
// first, then letters, digits, '+', '-' and '.'. A rejected marker does not hide a later one.
std::optional<std::string> engineer_version_in(std::string_view bytes);
// The same read from a file piece by piece: the file may be of any size.
std::optional<std::string> engineer_version_at(std::string_view path);

// The body of the "ask-the-engineer" worker: sends exactly one `FoundEngineer` (dropped when nobody
// listens any more).
void detect_companion(const platform::Os& os, std::optional<std::string> configured,
                      Sender<FoundEngineer> sender);

// Starts "ask-the-engineer" and gives the channel its answer comes on. `os` must outlive the worker.
Receiver<FoundEngineer> start_engineer_search(const platform::Os& os, std::optional<std::string> configured);

}  // namespace vd::updater
