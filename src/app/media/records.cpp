/*
 * Answers questions about best laps from a list cached in the App, loading it on demand, and
 * formats lap times.
 */
#include "app/media/records.h"

#include <fmt/format.h>

#include "app/app.h"
#include "platform/paths.h"

namespace vd::app {

void load_records(App& app) {
    std::string path = platform::join(app.data_folder, "records.json");
    if (app.records_page.cache && platform::paths_equal(app.records_page.cache->path, path)) return;
    static std::uint64_t loads = 0;
    auto records = family::read_best_laps(path);
    // The result is cached even when it is empty, so a missing file is not read again on each
    // question. The new view starts unmade.
    app.records_page.cache = RecordsCache{std::move(path), std::move(records), ++loads, {}};
}

std::optional<std::int32_t> best_time_for(App& app, std::string_view car_id, std::string_view circuit_id,
                                          std::string_view layout) {
    load_records(app);
    return family::best_time_among(app.records_page.cache->records, car_id, circuit_id, layout);
}

void drop_records_cache(App& app) {
    app.records_page.cache.reset();
}

std::string lap_time_text(std::int32_t ms) {
    // Kept records are positive; any other signed time reads as its size with one leading "-".
    const std::int64_t t = ms < 0 ? -static_cast<std::int64_t>(ms) : ms;
    // For example, 83456 gives 1, 23 and 456: "1:23.456". The wider type lets the smallest 32-bit
    // value be negated without overflow.
    return fmt::format("{}{}:{:02}.{:03}", ms < 0 ? "-" : "", t / 60000, (t / 1000) % 60, t % 1000);
}

}  // namespace vd::app
