#pragma once

// The Custom Shaders Patch's own site: which builds its page offers, and fetching one build and installing
// it into the game folder. Each worker sends one message on its own channel and ends.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/channel.h"
#include "base/result.h"

namespace vd::ac {

// The site's page of builds; a build is fetched from "<page>?get=<version>".
inline constexpr std::string_view k_patch_page = "https://acstuff.ru/patch/";

// The page address: `override` (the environment's VELODECK_PATCH_SITE) when it may be fetched as it
// stands, else the built-in one.
std::string patch_page_address(const std::optional<std::string>& override);

// What the site offers.
struct PatchVersions {
    std::vector<std::string> versions;  // in the page's order, no two equal
    std::optional<std::string> recommended;
    bool operator==(const PatchVersions&) const = default;
};

// The versions behind every "?info=" (digits and dots only, first appearance kept) and the first
// non-empty one behind "?get=". `versions` is empty when the page names none.
PatchVersions parse_patch_page(std::string_view body);

// Below this an answer is a web page, not a build.
inline constexpr std::uint64_t k_smallest_patch_build = 4u << 20;
// A build is sixty to a hundred megabytes: past this the download stops, so no site fills the disk.
inline constexpr std::uint64_t k_largest_patch_build = std::uint64_t{1} << 30;

// The "csp-list" worker's one message.
using PatchListMessage = Result<PatchVersions>;

// The "csp-fetch" worker's one message: the outcome, success or failure alike shown as it stands.
struct PatchFetchOutcome {
    std::string text;
    bool good = false;
    bool operator==(const PatchFetchOutcome&) const = default;
};

// The body of "csp-list": asks the page, no User-Agent, `timeout` for the head and again for the body.
void query_patch_versions(const Sender<PatchListMessage>& sender, const std::string& page,
                          std::chrono::milliseconds timeout = std::chrono::seconds(30));

struct PatchFetchJob {
    std::string page;
    std::string version;      // digits and dots, one of the page's
    std::string game_folder;  // where the build goes
    std::string data_folder;  // the archive is kept under patch-downloads here while it is checked
    std::chrono::milliseconds timeout = std::chrono::seconds(600);
    // Bytes of the build received so far; read from any thread.
    std::shared_ptr<std::atomic<std::uint64_t>> received;
    std::uint64_t largest = k_largest_patch_build;
};

// "<data folder>/patch-downloads/csp-<version>.zip"
std::string patch_archive_path(std::string_view data_folder, std::string_view version);

// "<page>?get=<version>"
std::string patch_build_address(std::string_view page, std::string_view version);

// The download alone: the build's body streamed to its archive. The archive's path, or why not.
Result<std::string> download_patch_archive(const PatchFetchJob& job);

// The body of "csp-fetch": download, check, install, delete the archive, one outcome.
void download_and_install_patch(const Sender<PatchFetchOutcome>& sender, const PatchFetchJob& job);

// Start the two workers on threads of their own, never waited for.
Result<Receiver<PatchListMessage>> start_csp_list(std::string page);
Result<Receiver<PatchFetchOutcome>> start_csp_fetch(PatchFetchJob job);

}  // namespace vd::ac
