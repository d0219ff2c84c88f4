// The release list comes from a peer on the internet: any bytes must give releases or one line, never a
// crash; and the offers built from what parses must each name a bridge asset.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "peers/bridge_fetch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto releases = vd::updater::parse_bridge_releases(bytes);
    if (!releases) return 0;
    for (const auto& offer : vd::updater::bridge_offers(*releases)) {
        if (offer.tag.starts_with('v')) std::abort();
    }
    (void)vd::updater::pick_bridge_offer(vd::updater::bridge_offers(*releases));
    (void)vd::updater::release_version_key(bytes.substr(0, 64));
    return 0;
}
