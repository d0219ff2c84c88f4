// fast_lane.ai files come with every track anyone makes: any bytes give an outline or none, and every
// outline is a closed line of at most 361 points inside the unit square.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "games/assetto_corsa/content/tracks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto outline =
        vd::ac::outline_from_fast_lane(std::string_view(reinterpret_cast<const char*>(data), size));
    if (outline.points.empty()) {
        if (outline.aspect != 1.0f) std::abort();
        return 0;
    }
    if (outline.points.size() < 4 || outline.points.size() > 361) std::abort();
    if (!(outline.points.front() == outline.points.back())) std::abort();
    if (!std::isfinite(outline.aspect) || outline.aspect <= 0) std::abort();
    for (const auto& p : outline.points) {
        if (!(p.x >= 0 && p.x <= 1 && p.z >= 0 && p.z <= 1)) std::abort();
    }
    return 0;
}
