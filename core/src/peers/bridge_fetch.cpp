/*
 * Gets the bridge program from GitHub in two stages. The release list is queried, parsed and
 * boiled down to sorted offers, from which one is picked; that offer is then downloaded, unpacked
 * if it came as a zip, checked for its identity and moved into place. BridgeFetchSetup carries the
 * clock, the time limits, the stop question and the progress callback through the work. Failures
 * travel back as Result texts, and the installer touches no file until the bytes have passed their
 * checks.
 */
#include "peers/bridge_fetch.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include <fmt/format.h>

#include "base/text.h"
#include "lib/version_marker.h"
#include "net/address_rule.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "updater/bridge.h"
#include "zip/archive.h"

namespace vd::updater {

namespace {

// An unsigned decimal with an optional "+", digits only and no overflow; none otherwise.
template <class N>
std::optional<N> plain_number(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    N value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A value too large for N sets error here, so with uint32_t "99999999999" gives none and not a
    // wrapped number.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A header's value read as a number, only when every byte is visible ASCII or a tab.
std::optional<std::uint64_t> header_number(const net::HttpHead& head, std::string_view name) {
    const auto value = head.header(name);
    if (!value) return std::nullopt;
    const bool visible = std::ranges::all_of(*value, [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return (b >= 32 && b <= 126) || b == '\t';
    });
    if (!visible) return std::nullopt;
    return plain_number<std::uint64_t>(*value);
}

std::string without_leading_vs(std::string_view tag) {
    while (tag.starts_with('v'))
        tag.remove_prefix(1);
    return std::string(tag);
}

Result<net::HttpClient> bridge_client(const BridgeFetchSetup& setup, std::uint64_t body_limit,
                                      net::BodyClock clock, std::optional<std::chrono::milliseconds> total) {
    net::HttpSettings settings;
    settings.user_agent = std::string(k_bridge_user_agent);
    settings.head_timeout = setup.wait;
    settings.body_timeout = setup.wait;
    settings.body_clock = clock;
    settings.total_timeout = total;
    settings.body_limit = body_limit;
    settings.stop = setup.stop;
    return net::make_http_client(std::move(settings));
}

bool stopped(const BridgeFetchSetup& setup) {
    return setup.stop && setup.stop();
}

}  // namespace

// Leaves stop and progress empty and the waits at their defaults. The clock has to be set, because
// a refused release query calls it and an empty std::function throws.
BridgeFetchSetup machine_bridge_fetch_setup() {
    BridgeFetchSetup setup;
    setup.seconds_since_epoch = [] {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    return setup;
}

std::string bridge_releases_address(std::string_view api) {
    while (api.ends_with('/'))
        api.remove_suffix(1);
    return fmt::format("{}/repos/{}/{}/releases", api, k_bridge_owner, k_bridge_repository);
}

Result<std::vector<GitHubRelease>> parse_bridge_releases(std::string_view body) {
    return json::read<std::vector<GitHubRelease>>(body);
}

std::string refused_answer_text(const net::HttpHead& head, std::int64_t now_seconds) {
    // A missing or unreadable header is an empty optional, which compares unequal to 0, so only a
    // readable zero leads to the limit texts.
    if (header_number(head, "x-ratelimit-remaining") != std::uint64_t{0}) {
        return fmt::format("GitHub answered {}", net::status_text(head.status));
    }
    const auto reset = header_number(head, "x-ratelimit-reset");
    // Both bounds matter to the unsigned arithmetic: a negative clock would turn into a huge
    // number, and a reset near the top of uint64_t could wrap when 59 is added.
    if (reset && *reset <= static_cast<std::uint64_t>(INT64_MAX) && now_seconds >= 0) {
        const std::uint64_t now = static_cast<std::uint64_t>(now_seconds);
        const std::uint64_t wait = *reset > now ? *reset - now : 0;
        // Rounds up to whole minutes: 61 seconds give 120 / 60 = 2, 60 give 119 / 60 = 1, and a
        // reset already past gives 59 / 60 = 0, which falls through to the text without a time.
        const std::uint64_t minutes = (wait + 59) / 60;
        if (minutes >= 1) {
            return fmt::format(
                "GitHub's hourly limit for this address is used up; it resets in about {} min. Nothing is "
                "wrong "
                "with the application.",
                minutes);
        }
    }
    return "GitHub's hourly limit for this address is used up; try again shortly. Nothing is wrong with the "
           "application.";
}

Result<std::vector<GitHubRelease>> query_bridge_releases(std::string_view address,
                                                         const BridgeFetchSetup& setup) {
    auto client = bridge_client(setup, k_release_list_limit, net::BodyClock::FromStart, std::nullopt);
    if (!client) return fail(client.error().text);
    auto answer = client->get(address);
    if (!answer) {
        // Asked before the error is sorted by stage, so a stopped fetch is reported as stopped and
        // not as an unreachable GitHub.
        if (stopped(setup)) return fail(std::string(k_bridge_fetch_stopped));
        if (answer.error().stage == net::HttpStage::Body) {
            return fail("could not read GitHub's answer: " + answer.error().text);
        }
        return fail("could not reach GitHub: " + answer.error().text);
    }
    if (!answer->head.ok()) return fail(refused_answer_text(answer->head, setup.seconds_since_epoch()));
    auto releases = parse_bridge_releases(answer->body);
    if (!releases) return fail("could not read GitHub's answer: " + releases.error().text);
    return releases;
}

Result<std::string> download_release_asset(std::string_view address, const BridgeFetchSetup& setup) {
    if (!net::address_may_be_fetched(address)) {
        return fail(fmt::format("refusing a download that is not HTTPS: {}", address));
    }
    auto client = bridge_client(setup, k_bridge_asset_limit, net::BodyClock::PerWait, setup.download_total);
    if (!client) return fail(client.error().text);
    std::string body;
    net::BodyStream stream;
    // body is captured by reference, so it must outlive get_streamed. Pieces already collected are
    // dropped when the call fails or the status is not a success.
    stream.sink = [&body](std::string_view piece) -> Result<void> {
        body.append(piece);
        return {};
    };
    stream.progress = setup.progress;
    auto head = client->get_streamed(address, stream);
    if (!head) {
        if (stopped(setup)) return fail(std::string(k_bridge_fetch_stopped));
        if (head.error().stage == net::HttpStage::Body)
            return fail("download broke off: " + head.error().text);
        // A refusal by the client itself is known only by how its text begins, so this prefix must
        // match the client's wording.
        if (head.error().text.starts_with("refusing")) {
            return fail(fmt::format("refusing a download that is not HTTPS: {}", address));
        }
        return fail("could not reach GitHub: " + head.error().text);
    }
    if (!head->ok()) return fail("download answered " + net::status_text(head->status));
    return body;
}

Result<std::string> extract_bridge_from_zip(std::string_view bytes) {
    auto archive = zip::Archive::open_buffer(bytes);
    if (!archive) return fail("the download is not a zip: " + archive.error().text);
    // The first entry with a usable path and the right file name, in any letter case, decides: its
    // failure is returned, and later entries of the same name are not tried.
    for (std::size_t i = 0; i < archive->size(); ++i) {
        const zip::Entry entry = archive->entry(i);
        if (!entry.safe_path || entry.safe_path->empty() || entry.is_folder) continue;
        if (to_lower(entry.safe_path->back()) != k_bridge_program) continue;
        if (entry.size > k_bridge_asset_limit) {
            return fail(
                fmt::format("could not unpack {}: it says it holds {} bytes, more than a bridge can be",
                            k_bridge_program, entry.size));
        }
        auto reader = archive->open(i);
        if (!reader)
            return fail(
                fmt::format("could not open {} inside the zip: {}", k_bridge_program, reader.error().text));
        std::string member;
        char buffer[65536];
        for (;;) {
            auto got = reader->read(buffer);
            if (!got) return fail(fmt::format("could not unpack {}: {}", k_bridge_program, got.error().text));
            if (*got == 0) break;
            // The size an entry declares need not be true, so the bytes really unpacked are
            // counted as well, before they are appended; member never grows past the limit.
            if (member.size() + *got > k_bridge_asset_limit) {
                return fail(fmt::format("could not unpack {}: it is larger than it says", k_bridge_program));
            }
            member.append(buffer, *got);
        }
        return member;
    }
    return fail(fmt::format("the release zip has no {} in it", k_bridge_program));
}

namespace {

// Replaces what follows the last dot of the file name alone, so a dot in a folder name is left be.
// For "bin/memlink.exe" cut is 15 - 11 + 7 = 11, and "exe.part" gives "bin/memlink.exe.part".
std::string with_extension(std::string_view target, std::string_view extension) {
    const std::string_view name = platform::file_name(target);
    const auto dot = name.rfind('.');
    const std::size_t cut = dot == std::string_view::npos ? target.size() : target.size() - name.size() + dot;
    return std::string(target.substr(0, cut)) + "." + std::string(extension);
}

// Accepts an executable on one of two proofs: an embedded version equal to the release tag or,
// when no version is found, the overlay mapping's name somewhere in the bytes. An embedded version
// that differs from the tag fails even if that name is present.
Result<void> check_identity(std::string_view bytes, const BridgeAsset& asset) {
    if (bytes.size() < 2 || bytes[0] != 'M' || bytes[1] != 'Z')
        return fail("what arrived is not a Windows executable");
    const auto version = memlink::bridge_version_from_bytes(bytes);
    if (!version) {
        if (bytes.find(k_overlay_mapping_name) != std::string_view::npos) return {};
        return fail(
            fmt::format("the bridge {} does not know about the overlay mapping ({}) and cannot be told about "
                        "one either \u2014 "
                        "it maps AC's own pages and nothing else, so the panel would never appear. Build one "
                        "from the memlink "
                        "checkout instead: cargo build --release --target x86_64-pc-windows-gnu",
                        asset.tag, k_overlay_mapping_name));
    }
    if (*version != without_leading_vs(asset.tag)) {
        return fail(
            fmt::format("the download says it is the bridge {}, the release said {}", *version, asset.tag));
    }
    return {};
}

}  // namespace

Result<std::string> install_bridge_download(const BridgeAsset& asset, std::string_view target,
                                            const BridgeFetchSetup& setup) {
    auto bytes = download_release_asset(asset.download_address, setup);
    if (!bytes) return fail(bytes.error().text);
    if (asset.packaging == BridgePackaging::Zip) {
        bytes = extract_bridge_from_zip(*bytes);
        if (!bytes) return fail(bytes.error().text);
    }
    // Up to the stop question below nothing on disk has changed, so a failed check or a stop
    // leaves an installed bridge as it was.
    if (auto identity = check_identity(*bytes, asset); !identity) return fail(identity.error().text);
    if (stopped(setup)) return fail(std::string(k_bridge_fetch_stopped));

    const std::string_view parent = platform::parent_folder(target);
    const std::string folder = parent.empty() ? std::string(".") : std::string(parent);
    if (auto made = platform::create_folders(folder); !made) {
        return fail(fmt::format("could not create {}", made.error().text));
    }
    // The bytes go to a neighbour of the target first and get the target's name only by a rename,
    // so a failed write does not leave half a program there.
    const std::string part = with_extension(target, "exe.part");
    if (auto written = platform::write_file_to_disk(part, *bytes); !written) {
        return fail(fmt::format("could not write {}", written.error().text));
    }
    if (platform::file_info(target))
        (void)platform::rename_replacing(target, with_extension(target, "exe.previous"));
    if (auto placed = platform::rename_replacing(part, target); !placed) {
        (void)platform::remove_file(part);
        return fail(fmt::format("could not put the bridge at {}: {}", target, placed.error().text));
    }
    return std::string(target);
}

// Reads up to three dotted numbers and has no failure of its own: a missing, unreadable or
// overflowing part counts as 0. "1.x.3" gives {1, 0, 3}, and the cut at "-" makes "0.7.0-rc1"
// equal to "0.7.0".
ReleaseKey release_version_key(std::string_view tag) {
    tag = trim(tag);
    while (tag.starts_with('v'))
        tag.remove_prefix(1);
    tag = tag.substr(0, tag.find('-'));
    std::uint32_t parts[3] = {0, 0, 0};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto dot = tag.find('.');
        const std::string_view piece = tag.substr(0, dot);
        parts[i] = plain_number<std::uint32_t>(piece).value_or(0);
        // Without a further dot, npos + 1 would be 0 and the same piece would be read again,
        // making "1" into {1, 1, 1}.
        if (dot == std::string_view::npos) break;
        tag.remove_prefix(dot + 1);
    }
    return {parts[0], parts[1], parts[2]};
}

std::vector<BridgeAsset> bridge_offers(const std::vector<GitHubRelease>& releases) {
    const std::string stem(platform::file_name(k_bridge_program).substr(0, k_bridge_program.size() - 4));
    std::vector<BridgeAsset> offers;
    for (const GitHubRelease& release : releases) {
        if (release.draft || release.prerelease) continue;
        std::optional<BridgeAsset> choice;
        for (const GitHubAsset& asset : release.assets) {
            const std::string name = to_lower(asset.name);
            if (name.find(stem) == std::string::npos || name.ends_with(".sha256") ||
                name.find("installer") != std::string::npos) {
                continue;
            }
            BridgeAsset offer{without_leading_vs(release.tag_name), asset.browser_download_url, asset.size,
                              BridgePackaging::Exe};
            // A zip overwrites whatever was chosen, while an executable only fills an empty
            // choice, so it does not matter whether the executable is listed before or after the
            // zip.
            if (name.ends_with(".zip")) {
                offer.packaging = BridgePackaging::Zip;
                choice = offer;
            } else if (name.ends_with(".exe") && !choice) {
                choice = offer;
            }
        }
        if (choice) offers.push_back(std::move(*choice));
    }
    // The key ignores suffixes, so "0.7.0-rc1" and "0.7.0" tie; the stable sort leaves such ties
    // in list order.
    std::ranges::stable_sort(offers, [](const BridgeAsset& a, const BridgeAsset& b) {
        return release_version_key(a.tag) > release_version_key(b.tag);
    });
    return offers;
}

Result<BridgeAsset> pick_bridge_offer(const std::vector<BridgeAsset>& offers) {
    if (offers.empty()) {
        return fail(fmt::format("no release of {}/{} publishes {}", k_bridge_owner, k_bridge_repository,
                                k_bridge_program));
    }
    // Compares the whole tag text and not the version key, so "0.7.0-rc1" does not pass for
    // "0.7.0". The fallback to front() is the newest only while the offers are sorted as
    // bridge_offers leaves them.
    const auto expected = std::ranges::find(offers, memlink::expected_bridge_version, &BridgeAsset::tag);
    return expected != offers.end() ? *expected : offers.front();
}

}  // namespace vd::updater
