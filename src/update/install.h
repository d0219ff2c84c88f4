#pragma once

// The "update-fetch" worker: downloads a build, checks it against the manifest's SHA-256 and puts it in
// place of the launcher's own file. The old build stays beside it as "<name>.previous"; the launcher
// keeps running the old code until it is started again.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/channel.h"
#include "peers/update_manifest.h"
#include "platform/executable_swap.h"

namespace vd::update {

// The running launcher's file, asked of the system once per process and never changed after; none when
// the system cannot tell.
const std::optional<std::string>& launcher_path();

// `path` with its file name's extension replaced by `extension` (or `extension` added when it has none).
std::string with_extension(std::string_view path, std::string_view extension);

// Builds larger than this are refused while they arrive.
inline constexpr std::uint64_t k_build_limit = 128u << 20;

// The whole build, or why not.
std::expected<std::string, std::string> download_build(std::string_view address);

// Whether `expected` (as a manifest writes it) names the SHA-256 whose lower-case digits are `computed`.
bool checksum_matches(std::string_view expected, std::string_view computed);

struct InstallTarget {
    std::optional<std::string> launcher;
    // For tests: called after each step of the swap that changes a file.
    std::function<void(int step)> after_step;
};

// How an update puts a new build in place of `launcher`: the download and the old build beside it, as
// "<name>.downloading" and "<name>.previous".
platform::ExecutableSwap launcher_swap(const std::string& launcher,
                                       std::function<void(int step)> after_step = {});

// What a kill part way through an update left beside the launcher (the download, the old build's
// half-made second name) is removed; the launcher and its `previous` stay. At start, once this launcher
// is the only one running.
void remove_interrupted_update(const std::optional<std::string>& launcher);

// Downloads, checks and swaps in `download`'s build; the launcher's path, or why not.
std::expected<std::string, std::string> install_build(const Download& download, const InstallTarget& target);

// The worker's body: installs `download` for the real launcher, sends one `Fetched` with `manifest`, then
// calls `repaint`.
void apply_update(const Download& download, Manifest manifest, const Sender<UpdateMessage>& sender,
                  const std::function<void()>& repaint);

}  // namespace vd::update
