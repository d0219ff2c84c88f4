// Feeds any bytes to the reader of the engineer's follow-up notes. It must never crash, and a note it
// accepts holds only finite parameter values.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "family/followup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto note = vd::family::parse_followup(text);
    if (!note) return 0;
    for (const auto& said : note->findings)
        for (const auto& p : said.parameters)
            if (!std::isfinite(p.current) || !std::isfinite(p.target)) std::abort();
    return 0;
}
