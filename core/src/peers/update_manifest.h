#pragma once

// What the maker's site says about the newest build, and the rule by which a version is newer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "json/record.h"

namespace vd::update {

// The maker's site: where the manifest and the launcher page are.
inline constexpr std::string_view k_site_host = "velodeck.app";
std::string built_in_manifest_address();
std::string launcher_page_address();

// One system's build.
struct Download {
    std::string url;
    std::string sha256;  // 64 hexadecimal digits; case and surrounding white space do not matter
    std::uint64_t size = 0;
    bool operator==(const Download&) const = default;
};

constexpr auto json_mapping(const Download*) {
    using namespace vd::json;
    return record<Download>("Download", field("url", &Download::url, required),
                            field("sha256", &Download::sha256, required), field("size", &Download::size));
}

struct Manifest {
    std::string version;
    std::string notes;
    std::optional<Download> windows;
    std::optional<Download> linux;
    bool operator==(const Manifest&) const = default;
};

constexpr auto json_mapping(const Manifest*) {
    using namespace vd::json;
    return record<Manifest>("Manifest", field("version", &Manifest::version, required),
                            field("notes", &Manifest::notes), field("windows", &Manifest::windows),
                            field("linux", &Manifest::linux));
}

// The text must be one JSON value: the record as an object or as an array of its values.
Result<Manifest> read_manifest(std::string_view text);

// The build this program can run: a Windows build takes `windows`, a Linux build `linux`.
const std::optional<Download>& own_download(const Manifest& manifest);

// The address the manifest is fetched from: `override` (the environment's VELODECK_MANIFEST) when it is
// valid UTF-8 and may be fetched as it stands, else the built-in one.
std::string manifest_address(const std::optional<std::string>& override);

// The version rule.
std::vector<std::uint64_t> parse_version(std::string_view text);
std::uint64_t version_part(std::string_view piece);
bool is_newer_version(std::string_view candidate, std::string_view own);

// What the two self-update workers send: the check's manifest, or the install's outcome.
struct Looked {
    std::expected<Manifest, std::string> manifest;
};
struct Fetched {
    Manifest manifest;
    std::expected<std::string, std::string> installed_at;  // the program's path, or why not
};
using UpdateMessage = std::variant<Looked, Fetched>;

// The host of an address ("https://a.b:8080/x" → "a.b"), for messages.
std::string_view address_host(std::string_view address);

}  // namespace vd::update
