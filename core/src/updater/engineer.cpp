/*
 * Searches a fixed order of places for the engineer's executable and reads the version it states
 * in a marker within its own bytes. start_engineer_search puts detect_companion on a worker, which
 * runs find_engineer, then engineer_version_at on the path found, and sends both results over a
 * channel. Both version readers go through scan and version_after, so a marker is judged by the
 * same rules whether its bytes lie in memory or come from a file in pieces.
 */
#include "updater/engineer.h"

#include "base/thread.h"
#include "games/assetto_corsa/machine/proton.h"
#include "platform/paths.h"

namespace vd::updater {

namespace {

constexpr std::string_view k_prefix = "LAPW-APP-VERSION=";
constexpr std::size_t k_longest_version = 31;
// Everything a marker's acceptance depends on: the prefix, the longest text and its ";".
constexpr std::size_t k_marker_span = k_prefix.size() + k_longest_version + 1;

bool is_regular_file(std::string_view path) {
    return platform::file_kind(path) == platform::FileKind::File;
}

bool allowed_in_version(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '+' ||
           c == '-' || c == '.';
}

// The version text of a marker whose prefix starts `at`, judged on what `bytes` holds after it.
std::optional<std::string> version_after(std::string_view bytes, std::size_t at) {
    std::string_view rest = bytes.substr(at + k_prefix.size());
    // One character more than the longest version is searched: a ";" at index 31 still ends a
    // 31-character text, while a longer text gives npos and is rejected.
    std::size_t end = rest.substr(0, k_longest_version + 1).find(';');
    if (end == std::string_view::npos || end == 0) return std::nullopt;
    std::string_view text = rest.substr(0, end);
    if (text[0] < '0' || text[0] > '9') return std::nullopt;
    for (char c : text) {
        if (!allowed_in_version(c)) return std::nullopt;
    }
    return std::string(text);
}

// Looks at every marker that starts before `limit`.
std::optional<std::string> scan(std::string_view bytes, std::size_t limit) {
    // The search resumes one byte on, not behind the rejected marker, so a prefix that begins
    // inside it is still found.
    for (std::size_t at = bytes.find(k_prefix); at != std::string_view::npos && at < limit;
         at = bytes.find(k_prefix, at + 1)) {
        if (auto version = version_after(bytes, at)) return version;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> find_engineer(const platform::Os& os,
                                         const std::optional<std::string>& configured) {
    // A configured path that is missing or names a folder is not an error; the search simply goes
    // on to the other places.
    if (configured && is_regular_file(*configured)) return configured;
    const std::string exe = os.own_executable();
    if (std::string_view folder = platform::parent_folder(exe); !exe.empty() && !folder.empty()) {
        for (std::string candidate :
             {platform::join(folder, k_engineer_program),
              platform::join(platform::join(folder, "Lapwise"), k_engineer_program),
              platform::join(platform::join(folder, "lapwise-engineer"), k_engineer_program)}) {
            if (is_regular_file(candidate)) return candidate;
        }
    }
    if (auto path = os.env("PATH")) {
        for (const std::string& folder : platform::split_path_list(*path)) {
            std::string candidate = platform::join(folder, k_engineer_program);
            if (is_regular_file(candidate)) return candidate;
        }
    }
    // Installed inside the game's Proton prefix, the Windows world it runs in beside the game.
    if (auto prefix = ac::find_game_prefix(os)) {
        const std::string drive_c = ac::join_names(prefix->compat_data, {"pfx", "drive_c"});
        for (std::string_view programs : {"Program Files", "Program Files (x86)"}) {
            for (std::string_view folder : {"Lapwise", "lapwise-engineer"}) {
                std::string candidate = ac::join_names(drive_c, {programs, folder, k_engineer_program});
                if (is_regular_file(candidate)) return candidate;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> engineer_version_in(std::string_view bytes) {
    return scan(bytes, bytes.size());
}

std::optional<std::string> engineer_version_at(std::string_view path) {
    // Markers are judged once everything they depend on has been read; the bytes of a marker that may
    // still be judged are kept for the next piece.
    std::string window;
    std::optional<std::string> found;
    auto read = platform::read_file_in_pieces(path, [&](std::string_view piece) {
        window.append(piece);
        // A start is settled once the window holds 49 bytes from it (17 + 31 + 1). With 100 bytes
        // in the window `settled` is 52, because a marker starting at 51 can use bytes 51 to 99.
        const std::size_t settled = window.size() >= k_marker_span ? window.size() - k_marker_span + 1 : 0;
        found = scan(window, settled);
        // At most 48 bytes stay behind, so the window does not grow with the file and no start is
        // judged twice.
        window.erase(0, settled);
        // Each piece overwrites `found`, so reading has to end at the first hit.
        return !found;
    });
    if (!read) return std::nullopt;
    // No more bytes can come after the last piece, so the starts held back are now judged on what
    // is there.
    if (!found) found = scan(window, window.size());
    return found;
}

void detect_companion(const platform::Os& os, std::optional<std::string> configured,
                      Sender<FoundEngineer> sender) {
    FoundEngineer found;
    found.path = find_engineer(os, configured);
    if (found.path) found.version = engineer_version_at(*found.path);
    sender.send(std::move(found));
}

Receiver<FoundEngineer> start_engineer_search(const platform::Os& os, std::optional<std::string> configured) {
    auto [sender, receiver] = channel<FoundEngineer>();
    (void)program_workers().start(
        "ask-the-engineer", WorkerDuty::Reads,
        [&os, configured = std::move(configured), sender = std::move(sender)]() mutable {
            detect_companion(os, std::move(configured), std::move(sender));
        });
    // A structured binding is not moved implicitly on return, so the move is spelled out.
    return std::move(receiver);
}

}  // namespace vd::updater
