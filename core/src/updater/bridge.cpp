/*
 * Looks for the bridge program around the launcher's executable and in the working folder, and
 * picks one by the version marker inside it. choose_installed_bridge drives the work: candidate
 * paths are built in order of preference, reduced to distinct existing files, and their markers
 * read until one matches. A memo shortens this at two levels, remembering the marker per file and
 * the whole choice per set of stamped places, both behind one mutex.
 */
#include "updater/bridge.h"

#include <algorithm>
#include <chrono>

#include "platform/paths.h"

namespace vd::updater {

namespace {

constexpr std::string_view k_build_target = "x86_64-pc-windows-gnu";

std::string join_all(std::string path, std::initializer_list<std::string_view> names) {
    for (std::string_view name : names)
        path = platform::join(path, name);
    return path;
}

// The path itself, then its folder, its parent and its parent's parent (fewer near a root).
std::vector<std::string> first_ancestors(std::string_view path) {
    std::vector<std::string> chain{std::string(path)};
    // At most four entries; near a root it stops early, when the parent is empty or the path
    // itself.
    while (chain.size() < 4) {
        std::string_view up = platform::parent_folder(chain.back());
        if (up.empty() || up == chain.back()) break;
        chain.emplace_back(up);
    }
    return chain;
}

}  // namespace

std::optional<std::string> bridge_version_at(std::string_view path) {
    // Unoptimised builds of the launcher, which carries the marker too, pass the default read limit.
    constexpr std::size_t k_largest_program = std::size_t{512} << 20;
    auto bytes = platform::read_file(path, k_largest_program);
    if (!bytes) return std::nullopt;
    return memlink::bridge_version_from_bytes(*bytes);
}

std::optional<std::string> BridgeMarkerMemo::version_at(std::string_view path) {
    // Taken before the file is read: if it changes during the read, the remembered size and time
    // are the older ones and the next call reads again.
    auto info = platform::file_info(path);
    if (!info || info->kind != platform::FileKind::File) return std::nullopt;
    {
        std::lock_guard lock(mutex_);
        auto it = seen_.find(path);
        if (it != seen_.end() && it->second.size == info->size && it->second.modified_ns == info->modified_ns)
            return it->second.version;
    }
    // Read outside the lock: another caller may read the same file meanwhile, which costs time, not truth.
    Seen fresh{info->size, info->modified_ns, bridge_version_at(path)};
    std::lock_guard lock(mutex_);
    seen_.insert_or_assign(std::string(path), fresh);
    return fresh.version;
}

// The outer optional tells whether a kept choice still holds, the inner one what it was. An
// engaged outer with an empty inner means it is known that no bridge was found.
std::optional<std::optional<std::string>> BridgeMarkerMemo::choice_for(std::string_view program,
                                                                       std::string_view working_folder) {
    std::lock_guard lock(mutex_);
    if (!last_choice_ || last_choice_->program != program || last_choice_->working_folder != working_folder)
        return std::nullopt;
    for (const Stamp& stamp : last_choice_->stamps) {
        const auto info = platform::file_info(stamp.path);
        // A place that is gone becomes a default Stamp, which matches one recorded as Missing. The
        // path is left empty here, so the fields are compared one by one instead of with ==.
        const Stamp now = info ? Stamp{{}, info->kind, info->size, info->modified_ns} : Stamp{};
        if (now.kind != stamp.kind || now.size != stamp.size || now.modified_ns != stamp.modified_ns)
            return std::nullopt;
    }
    return last_choice_->chosen;
}

void BridgeMarkerMemo::keep_choice(Choice choice, std::int64_t now_ns) {
    constexpr std::int64_t k_settled_ns = 1'000'000'000;
    // A place changed 0.4 s before now_ns blocks keeping, one changed 1.2 s before does not. A
    // time later than now_ns gives a negative difference and blocks it too. Missing places carry
    // no time to judge.
    const bool settled = std::ranges::all_of(choice.stamps, [&](const Stamp& stamp) {
        return stamp.kind == platform::FileKind::Missing || now_ns - stamp.modified_ns >= k_settled_ns;
    });
    std::lock_guard lock(mutex_);
    if (settled) {
        last_choice_ = std::move(choice);
    } else {
        // Drops the earlier choice as well, so the next ask looks at everything again.
        last_choice_.reset();
    }
}

BridgeMarkerMemo& bridge_marker_memo() {
    static BridgeMarkerMemo memo;
    return memo;
}

std::vector<std::string> bridge_candidates(const platform::Os& os) {
    std::vector<std::string> out;
    const std::string exe = os.own_executable();
    if (!exe.empty()) {
        if (std::string_view folder = platform::parent_folder(exe); !folder.empty()) {
            out.push_back(platform::join(folder, k_bridge_program));
            out.push_back(join_all(std::string(folder), {"Linux", k_bridge_program}));
        }
        // Each level adds four paths. With four levels and both folders known the list has 2 + 16
        // + 3 = 21 entries. Their order matters, since the first bridge found wins when no marker
        // matches.
        for (const std::string& above : first_ancestors(exe)) {
            out.push_back(join_all(above, {k_build_target, "release", k_bridge_program}));
            out.push_back(join_all(above, {"target", k_build_target, "release", k_bridge_program}));
            out.push_back(join_all(above, {k_build_target, "debug", k_bridge_program}));
            out.push_back(join_all(above, {"target", k_build_target, "debug", k_bridge_program}));
        }
    }
    if (const std::string cwd = os.working_folder(); !cwd.empty()) {
        out.push_back(platform::join(cwd, k_bridge_program));
        out.push_back(join_all(cwd, {"target", k_build_target, "release", k_bridge_program}));
        out.push_back(join_all(cwd, {"target", k_build_target, "debug", k_bridge_program}));
    }
    return out;
}

bool note_canonical_path(std::set<std::string>& seen, std::string_view path) {
    // Two spellings of one file resolve to the same canonical path, so the second insert reports
    // false.
    return seen.insert(platform::canonical_path(path).value_or(std::string(path))).second;
}

std::vector<std::string> find_bridge_executables(const platform::Os& os) {
    std::vector<std::string> found;
    std::set<std::string> seen;
    for (std::string& candidate : bridge_candidates(os)) {
        if (platform::file_kind(candidate) != platform::FileKind::File) continue;
        if (note_canonical_path(seen, candidate)) found.push_back(std::move(candidate));
    }
    return found;
}

namespace {

std::optional<std::string> choose_among(const std::vector<std::string>& found, BridgeMarkerMemo* memo) {
    if (found.empty()) return std::nullopt;
    for (const std::string& candidate : found) {
        auto version = memo ? memo->version_at(candidate) : bridge_version_at(candidate);
        // A file without a marker yields an empty optional, which never equals the preferred
        // version.
        if (version == preferred_installed_version) return candidate;
    }
    return found.front();
}

}  // namespace

BridgeMarkerMemo::Stamp bridge_place_stamp(std::string_view path) {
    std::string place(path);
    for (;;) {
        const auto info = platform::file_info(place);
        // Anything at the path itself counts, but above it only a folder does. A candidate built
        // below velodeck.exe therefore walks past that file to the folder holding it.
        if (info && (place == path || info->kind == platform::FileKind::Folder))
            return {place, info->kind, info->size, info->modified_ns};
        const std::string_view up = platform::parent_folder(place);
        // Nothing exists up to the root, so the stamp keeps its defaults: Missing, with size and
        // time 0.
        if (up.empty() || up == place) return {std::string(path)};
        place = std::string(up);
    }
}

std::optional<std::string> choose_installed_bridge(const platform::Os& os, BridgeMarkerMemo* memo) {
    if (!memo) return choose_among(find_bridge_executables(os), nullptr);
    BridgeMarkerMemo::Choice choice{os.own_executable(), os.working_folder(), {}, std::nullopt};
    if (auto known = memo->choice_for(choice.program, choice.working_folder)) return *known;
    // The places are stamped before they are looked at, so a change while looking shows at the next ask.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    for (const std::string& candidate : bridge_candidates(os)) {
        BridgeMarkerMemo::Stamp stamp = bridge_place_stamp(candidate);
        // Candidates that do not exist often share their nearest folder; one stamp for it is
        // enough.
        if (std::ranges::find(choice.stamps, stamp) == choice.stamps.end())
            choice.stamps.push_back(std::move(stamp));
    }
    choice.chosen = choose_among(find_bridge_executables(os), memo);
    // Copied first because the choice is moved into the memo, which may also discard it.
    auto chosen = choice.chosen;
    memo->keep_choice(std::move(choice), std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    return chosen;
}

}  // namespace vd::updater
