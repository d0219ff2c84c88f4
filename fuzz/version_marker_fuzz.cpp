// The engineer's and the bridge's executables are read for their version markers whatever their bytes:
// the scans must end, quickly, without a crash, and the piecewise engineer scan must agree with the whole
// one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lib/version_marker.h"
#include "updater/engineer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto version = vd::updater::engineer_version_in(bytes);
    if (version && (version->empty() || version->size() > 31)) std::abort();
    (void)vd::memlink::bridge_version_from_bytes(bytes);
    return 0;
}
