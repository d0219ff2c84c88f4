/*
 * Checks the text helpers against fixed inputs, so no case depends on the real clock. Most tests
 * walk a table of input and expected text and print the input when a row fails. The inputs are
 * mostly edges: the last value before a wording changes and the first one after it, bytes that are
 * not valid UTF-8, and empty text. The tests share no state and can run in any order.
 */
#include "kit/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vd::kit {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

TEST(Text, DaysAgoByElapsedTime) {
    const system_clock::time_point now = sys_days{2026y / 12 / 16} + 12h;
    // Whole days are counted by elapsed time, not by calendar date, and each unit is rounded down:
    // 59 days is 8 weeks (59 / 7), 729 days is 24 months of 30 days, and 730 days is 2 years of
    // 365. A time in the future reads as today.
    const struct {
        system_clock::duration elapsed;
        std::string_view text;
    } cases[] = {
        {1h, "today"},
        {23h + 59min, "today"},
        {24h, "yesterday"},
        {47h + 59min, "yesterday"},
        {48h, "2 days ago"},
        {days(13) + 23h, "13 days ago"},
        {days(14), "2 weeks ago"},
        {days(59) + 23h, "8 weeks ago"},
        {days(60), "2 months ago"},
        {days(729), "24 months ago"},
        {days(730), "2 years ago"},
        {days(3650), "10 years ago"},
        {-1h, "today"},
        {-days(400), "today"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(days_ago_text(now - c.elapsed, now), c.text) << duration_cast<minutes>(c.elapsed).count();
    }
    EXPECT_EQ(days_ago_text(std::nullopt, now), "");
}

TEST(Text, CaseRulesUseFullUnicodeMappings) {
    // The literal with the sharp s is split in two because a hex escape takes in every hex digit
    // that follows, the "e" included. capitalize_first leaves the rest of the text alone, while
    // sentence_case also lowers it. A leading digit counts as the first character, so the "s" of
    // "1st" is not raised.
    const struct {
        std::string_view in, capitalized, sentence;
    } cases[] = {
        {"", "", ""},
        {"\xC3\xA9lan", "\xC3\x89lan", "\xC3\x89lan"},  // élan -> Élan
        {"\xC3\x9F"
         "e",
         "SSe", "SSe"},  // ß grows to SS
        {"NÜRBURGRING NORDSCHLEIFE", "NÜRBURGRING NORDSCHLEIFE", "Nürburgring nordschleife"},
        {"\u039F\u0394\u039F\u03A3", "\u039F\u0394\u039F\u03A3", "\u039F\u03B4\u03BF\u03C2"},  // final sigma
        {"monza", "Monza", "Monza"},
        {"1st LAP", "1st LAP", "1st lap"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(capitalize_first(c.in), c.capitalized) << c.in;
        EXPECT_EQ(sentence_case(c.in), c.sentence) << c.in;
    }
    // Bytes after the first character are kept exactly, even broken ones.
    EXPECT_EQ(capitalize_first("a\xFFz"), "A\xFFz");
}

TEST(Text, PathTextReplacesBrokenBytes) {
    EXPECT_EQ(path_text("/home/j\xC3\xBCrgen"), "/home/j\xC3\xBCrgen");
    // The lone byte becomes U+FFFD, three bytes in UTF-8, so the result can be longer than the
    // path.
    EXPECT_EQ(path_text("a\xFF/b"), "a\xEF\xBF\xBD/b");
}

TEST(Text, DatesReadOnThePlayersClock) {
    // The last field is the offset from UTC in minutes. A date with its own offset is moved to
    // this clock before the day is named: 01:00-0130 is 02:30 UTC, so 03:30 here. One without an
    // offset is taken as local already. Seconds are cut, and the year is left out when it is the
    // clock's own.
    const LocalClock clock{2026, 12, 16, 9, 30, 60};  // UTC+1
    struct Case {
        std::string_view date, want;
    } cases[] = {
        {"2026-12-16T08:05:59", "today 08:05"},
        {"2026-12-15T18:02:11", "yesterday 18:02"},
        {"2026-12-15 18:02", "yesterday 18:02"},
        {"2026-12-15T23:30:00.125Z", "today 00:30"},  // UTC, read an hour east
        {"2026-12-16T01:00:00+02:00", "today 00:00"},
        {"2026-12-16T01:00:00-0130", "today 03:30"},
        {"2026-03-01", "1 Mar"},
        {"2024-02-29T07:00", "29 Feb 2024 07:00"},
        {"2027-01-01", "1 Jan 2027"},
        // not a date: as written
        {"2026-02-30", "2026-02-30"},
        {"2026-12-15T24:00", "2026-12-15T24:00"},
        {"2026-12-15T18:02+5", "2026-12-15T18:02+5"},
        {"15.12.2026", "15.12.2026"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readable_date(c.date, clock), c.want) << c.date;
}

TEST(Text, CountsAgreeWithTheirNoun) {
    // Zero takes the plural; only 1 takes the singular.
    EXPECT_EQ(counted(0, "server", "servers"), "0 servers");
    EXPECT_EQ(counted(1, "server", "servers"), "1 server");
    // Counts over 999 are grouped by thousands.
    EXPECT_EQ(counted(999, "server", "servers"), "999 servers");
    EXPECT_EQ(counted(8918, "server", "servers"), "8,918 servers");
    EXPECT_EQ(counted(36680, "driver", "drivers"), "36,680 drivers");
    EXPECT_EQ(counted(1234567, "driver", "drivers"), "1,234,567 drivers");
}

TEST(Text, ACircuitNotInstalledReadsFromItsIds) {
    struct Case {
        std::string_view id, layout, shown;
    };
    // The leading "ks_" is dropped and underscores become spaces, but neither may leave an id with
    // nothing to show: "ks_" alone reads "Ks" and "_" stays as it is.
    for (const Case& c : {Case{"ks_highlands", "layout_long", "Highlands \u00b7 layout long"},
                          Case{"monza", "", "Monza"}, Case{"rt_suzuka_", "gp", "Rt suzuka \u00b7 gp"},
                          Case{"ks_", "", "Ks"}, Case{"_", "", "_"}, Case{"", "", ""}}) {
        EXPECT_EQ(readable_circuit(c.id, c.layout), c.shown) << c.id;
    }
}

TEST(Text, CarCaptionRoundsHalvesToEven) {
    // Both halves are exact in a float, so the rounding rule alone decides. Rounding halves up
    // would give 553 here, yet would pass the next check.
    EXPECT_EQ(car_caption("GT3", 552.5f), "GT3  \u00b7  552 hp");
    EXPECT_EQ(car_caption("GT3", 553.5f), "GT3  \u00b7  554 hp");
    EXPECT_EQ(car_caption("Street", 86.4f), "Street  \u00b7  86 hp");
}

struct Layout {
    std::string id;
    std::string layout;
};

TEST(Text, PositionOfPairSortsListedLayoutsFirst) {
    const std::vector<Layout> layouts = {{"spa", "gp"}, {"monza", ""}, {"spa", ""}, {"Monza", ""}};
    // A key is the id and layout joined by a slash, or the id alone when the layout is empty. The
    // pair "spa" with no layout is therefore not found, though "spa/gp" is listed.
    const std::vector<std::string> keys = {"spa/gp", "monza"};
    EXPECT_EQ(position_of_pair(keys, layouts, 0), 0u);
    EXPECT_EQ(position_of_pair(keys, layouts, 1), 1u);
    EXPECT_EQ(position_of_pair(keys, layouts, 2), k_not_listed);
    EXPECT_EQ(position_of_pair(keys, layouts, 3), k_not_listed);  // case matters
    EXPECT_EQ(position_of_pair(keys, layouts, 99), k_not_listed);
    const std::vector<std::string> with_empty = {"monza", ""};
    EXPECT_EQ(position_of_pair(with_empty, layouts, 99), 1u);  // outside the list: the empty key
    // Index 4 is one past the last layout, so the empty list is tried with a missing pair too.
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(position_of_pair({}, layouts, i), k_not_listed);
}

}  // namespace
}  // namespace vd::kit

TEST(Text, ShownTextsTurnControlCharactersIntoSpaces) {
    // Each control character gives one space, so the newline and the delete character leave two at
    // the end. The percent sign is plain text.
    EXPECT_EQ(vd::kit::shown_text("100%s\tcar\n\x7f"), "100%s car  ");
}
