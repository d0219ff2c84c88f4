// Feeds any bytes to the update manifest's reader and the version rule. It must never crash; a manifest it
// reads writes back to text that reads and writes the same; the version rule always gives at least one
// number and never calls a version newer than itself.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "json/record.h"
#include "peers/update_manifest.h"

namespace {
void check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto manifest = vd::update::read_manifest(text)) {
        auto written = vd::json::write(*manifest, vd::json::Style::Compact);
        check(written.has_value());
        auto again = vd::update::read_manifest(*written);
        check(again.has_value());
        // Writing may mend text once (U+FFFD for ill-formed bytes); after that it is stable.
        check(vd::json::write(*again, vd::json::Style::Compact) == written);
        check(!vd::update::is_newer_version(manifest->version, manifest->version));
    }
    check(!vd::update::parse_version(text).empty());
    check(!vd::update::is_newer_version(text, text));
    return 0;
}
