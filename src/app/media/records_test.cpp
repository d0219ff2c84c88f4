/*
 * Checks how the laps of records.json are kept in the App and how lap times are written. Asking
 * for a best time loads the list if needed and then answers from the cache, which lasts until the
 * data folder changes or the cache is dropped. The tests rewrite the file behind the cache's back
 * and watch whether the time or the load number changes.
 */
#include "app/media/records.h"

#include <gtest/gtest.h>

#include <string>

#include "app/app.h"

#include "platform/fake/temp_folder.h"

namespace vd::app {
namespace {

std::string one_record(std::string_view car, int ms) {
    return "[[\"" + std::string(car) + "\",\"spa\",\"\"," + std::to_string(ms) +
           ",\"P\",\"2024-05-01\",\"x\"]]";
}

TEST(RecordsCache, ReadsOncePerDataFolderUntilDropped) {
    platform::TempFolder one, two;
    App app;
    app.data_folder = one.path();
    one.write("records.json", one_record("a", 90000));
    EXPECT_EQ(best_time_for(app, "a", "spa", ""), 90000);
    const std::uint64_t first_load = app.records_page.cache->load;

    one.write("records.json", one_record("a", 80000));
    EXPECT_EQ(best_time_for(app, "a", "spa", ""), 90000);  // not seen while cached
    app.data_folder = one.path() + "/";
    load_records(app);
    EXPECT_EQ(app.records_page.cache->load, first_load);  // the same folder, spelt otherwise

    drop_records_cache(app);
    EXPECT_EQ(best_time_for(app, "a", "spa", ""), 80000);
    EXPECT_NE(app.records_page.cache->load, first_load);

    app.data_folder = two.path();  // no file there: an empty list, kept too
    EXPECT_EQ(best_time_for(app, "a", "spa", ""), std::nullopt);
    two.write("records.json", one_record("a", 70000));
    EXPECT_EQ(best_time_for(app, "a", "spa", ""), std::nullopt);
    EXPECT_EQ(best_time_for(app, "a", "Spa", ""), std::nullopt);
    drop_records_cache(app);
    EXPECT_EQ(best_time_for(app, "a", "spa", ""), 70000);
}

TEST(RecordsCache, LapTimesReadAsMinutesSecondsAndMilliseconds) {
    // INT32_MIN is the edge case, as its magnitude does not fit in 32 bits: 2147483648 ms is 35791
    // minutes (2147460000 ms) and 23.648 seconds.
    struct Case {
        std::int32_t ms;
        std::string_view text;
    } cases[] = {
        {61005, "1:01.005"}, {3600000, "60:00.000"}, {83456, "1:23.456"},
        {999, "0:00.999"},   {-61005, "-1:01.005"},  {INT32_MIN, "-35791:23.648"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lap_time_text(c.ms), c.text) << c.ms;
}

}  // namespace
}  // namespace vd::app
