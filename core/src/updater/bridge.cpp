#include "updater/bridge.h"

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

std::optional<std::optional<std::string>> BridgeMarkerMemo::choice_for(
    const std::vector<std::string>& candidates, const std::vector<Stamp>& stamps) {
    std::lock_guard lock(mutex_);
    if (!last_choice_ || last_choice_->candidates != candidates || last_choice_->stamps != stamps)
        return std::nullopt;
    return last_choice_->chosen;
}

void BridgeMarkerMemo::keep_choice(Choice choice) {
    std::lock_guard lock(mutex_);
    last_choice_ = std::move(choice);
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
        if (version == preferred_installed_version) return candidate;
    }
    return found.front();
}

}  // namespace

std::optional<std::string> choose_installed_bridge(const platform::Os& os, BridgeMarkerMemo* memo) {
    if (!memo) return choose_among(find_bridge_executables(os), nullptr);
    BridgeMarkerMemo::Choice choice{bridge_candidates(os), {}, std::nullopt};
    choice.stamps.reserve(choice.candidates.size());
    for (const std::string& candidate : choice.candidates) {
        const auto info = platform::file_info(candidate);
        if (info && info->kind == platform::FileKind::File) {
            choice.stamps.push_back({true, info->size, info->modified_ns});
        } else {
            choice.stamps.push_back({});
        }
    }
    if (auto known = memo->choice_for(choice.candidates, choice.stamps)) return *known;
    choice.chosen = choose_among(find_bridge_executables(os), memo);
    auto chosen = choice.chosen;
    memo->keep_choice(std::move(choice));
    return chosen;
}

}  // namespace vd::updater
