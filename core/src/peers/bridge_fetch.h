#pragma once

// Fetching the bridge (memlink.exe) from its project's releases: the release list, the choice of one
// asset, the download and the install beside the program. Every step ends in one line a player can read.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "json/record.h"
#include "net/http.h"

namespace vd::updater {

inline constexpr std::string_view k_bridge_owner = "Tovik";
inline constexpr std::string_view k_bridge_repository = "memlink";
inline constexpr std::string_view k_bridge_user_agent = "AC-Lapwise-Bridge-Check";
inline constexpr std::string_view k_default_release_api = "https://api.github.com";
// The name of the extra mapping the engineer's in-game panel needs.
inline constexpr std::string_view k_overlay_mapping_name = "AcTools.CSP.Limited.ACLW.v1";

// Bounds, so that a broken or hostile peer cannot fill the memory or hold the window.
inline constexpr std::uint64_t k_release_list_limit = 8u << 20;
inline constexpr std::uint64_t k_bridge_asset_limit = 64u << 20;
inline constexpr std::chrono::seconds k_bridge_wait{20};
inline constexpr std::chrono::minutes k_bridge_download_total{5};

struct GitHubAsset {
    std::string name;
    std::string browser_download_url;
    std::uint64_t size = 0;
    bool operator==(const GitHubAsset&) const = default;
};

struct GitHubRelease {
    std::string tag_name;
    std::vector<GitHubAsset> assets;
    bool draft = false;
    bool prerelease = false;
    bool operator==(const GitHubRelease&) const = default;
};

constexpr auto json_mapping(const GitHubAsset*) {
    using json::field;
    return json::record<GitHubAsset>(
        "GitHubAsset", field("name", &GitHubAsset::name, json::required),
        field("browser_download_url", &GitHubAsset::browser_download_url, json::required),
        field("size", &GitHubAsset::size));
}

constexpr auto json_mapping(const GitHubRelease*) {
    using json::field;
    return json::record<GitHubRelease>(
        "GitHubRelease", field("tag_name", &GitHubRelease::tag_name, json::required),
        field("assets", &GitHubRelease::assets, json::required), field("draft", &GitHubRelease::draft),
        field("prerelease", &GitHubRelease::prerelease));
}

enum class BridgePackaging : std::uint8_t { Exe, Zip };

struct BridgeAsset {
    std::string tag;  // without leading "v"s
    std::string download_address;
    std::uint64_t size = 0;
    BridgePackaging packaging = BridgePackaging::Exe;
    bool operator==(const BridgeAsset&) const = default;
};

// How the fetch reaches the world: the clock for the rate-limit texts and the waits, so tests can make
// them short.
struct BridgeFetchSetup {
    std::function<std::int64_t()> seconds_since_epoch;
    std::chrono::milliseconds wait = k_bridge_wait;
    std::chrono::milliseconds download_total = k_bridge_download_total;
    // Asked between waits: true ends the fetch, and nothing is installed.
    std::function<bool()> stop;
    // The download's bytes so far and the size its peer announced, after each piece.
    std::function<void(std::uint64_t received, std::optional<std::uint64_t> total)> progress;
};
BridgeFetchSetup machine_bridge_fetch_setup();

// What a fetch asked to stop says.
inline constexpr std::string_view k_bridge_fetch_stopped = "stopped \u2014 the bridge was not installed";

// "{api}/repos/Tovik/memlink/releases".
std::string bridge_releases_address(std::string_view api);

// The release list from the API's answer body: an array of releases and nothing after it.
Result<std::vector<GitHubRelease>> parse_bridge_releases(std::string_view body);

// The text for a refused answer: the hourly limit when the peer says it is used up, else the status.
std::string refused_answer_text(const net::HttpHead& head, std::int64_t now_seconds);

Result<std::vector<GitHubRelease>> query_bridge_releases(std::string_view address,
                                                         const BridgeFetchSetup& setup);
Result<std::string> download_release_asset(std::string_view address, const BridgeFetchSetup& setup);
Result<std::string> extract_bridge_from_zip(std::string_view bytes);
// Downloads the asset and puts memlink.exe at `target` (the old one kept as memlink.exe.previous).
Result<std::string> install_bridge_download(const BridgeAsset& asset, std::string_view target,
                                            const BridgeFetchSetup& setup);

struct ReleaseKey {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t patch = 0;
    auto operator<=>(const ReleaseKey&) const = default;
};
ReleaseKey release_version_key(std::string_view tag);

// One asset at most per release that is neither a draft nor a prerelease: its last bridge zip, else its
// first bridge executable; newest first.
std::vector<BridgeAsset> bridge_offers(const std::vector<GitHubRelease>& releases);
// The offer of the bridge library's own version, else the newest.
Result<BridgeAsset> pick_bridge_offer(const std::vector<BridgeAsset>& offers);

}  // namespace vd::updater
