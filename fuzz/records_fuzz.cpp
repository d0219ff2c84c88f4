// Feeds any bytes to the best-lap file's reader. It must never crash; the list it keeps holds only
// positive times with a car and a circuit, one per car, circuit and layout, newest date first, and a
// best time asked for any kept record is at most that record's time.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <tuple>

#include "family/best_laps.h"

namespace {
void check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = vd::family::parse_records(text);
    if (!parsed) return 0;
    const auto kept = vd::family::best_laps(*parsed);
    check(kept.size() <= parsed->size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const auto& r = kept[i];
        check(r.time_ms > 0 && !r.car_id.empty() && !r.track_name.empty());
        if (i > 0) check(kept[i - 1].date >= r.date);
        for (std::size_t j = 0; j < i; ++j)
            check(std::tie(kept[j].car_id, kept[j].track_name, kept[j].track_config) !=
                  std::tie(r.car_id, r.track_name, r.track_config));
        auto best = vd::family::best_time_among(kept, r.car_id, r.track_name, r.track_config);
        check(best && *best <= r.time_ms);
    }
    return 0;
}
