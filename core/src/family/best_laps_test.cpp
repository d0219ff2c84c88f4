/*
 * Checks how record text becomes the shown list and how single best times are looked up. The
 * parsing cases are built by `element` and `file_of`, then run through `summary`, which parses,
 * filters and sorts them and flattens the result into one comparable string. The other tests call
 * the functions directly: one on a long generated list, one on hand-made records and one on real
 * files in a temporary folder around the size limit.
 */
#include "family/best_laps.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/paths.h"

#include "platform/fake/temp_folder.h"

namespace vd::family {
namespace {

// The values go in without JSON escaping, so they must not hold quotes or backslashes that would
// break the object. `ms` is wider than the record's 32-bit field so that a case can write a time
// that does not fit.
std::string element(std::string_view car, std::string_view track, std::string_view config, long long ms,
                    std::string_view date) {
    // Doubled braces come out as single ones. The object starts with "{" directly followed by a
    // key, which lets cases insert an extra `"key":value,` at index 1.
    return fmt::format(R"({{"car_id":"{}","track_name":"{}","track_config":"{}","time_ms":{},)"
                       R"("driver_name":"P","date":"{}","source":"lapwise"}})",
                       car, track, config, ms, date);
}

std::string file_of(std::initializer_list<std::string> elements) {
    std::string text = "[";
    for (const auto& e : elements) {
        // A length of 1 means only the opening bracket is there, so the first element gets no
        // comma before it.
        if (text.size() > 1) text += ",";
        text += e;
    }
    return text + "]";
}

// The (car, time) of each kept record, in order; "-" for an unreadable file.
std::string summary(std::string_view text) {
    auto parsed = parse_records(text);
    // An unreadable file and an empty list stay distinct: the first gives "-", the second an empty
    // string.
    if (!parsed) return "-";
    std::string out;
    for (const auto& r : best_laps(std::move(*parsed)))
        out += fmt::format("{}{}/{}/{}:{}", out.empty() ? "" : " ", r.car_id, r.track_name, r.track_config,
                           r.time_ms);
    return out;
}

TEST(BestLaps, ReadsFilesAsTheEngineerWritesThem) {
    const std::string a = element("a", "spa", "", 90000, "2024-05-01");
    // In the date case, f comes first because its byte 0xC3 is above any digit, and e comes last
    // because "2024-05" is a prefix of the longer dates. c and d tie on date and time and keep
    // their file order, ahead of the slower b. In the 32-bit case, 2147483648 is one more than the
    // field can hold.
    struct Case {
        std::string_view what;
        std::string text;
        std::string want;
    } cases[] = {
        {"empty array", "[]", ""},
        {"an object at the top", a, "-"},
        {"one object", file_of({a}), "a/spa/:90000"},
        {"array form with empty layout", R"([["a","spa","",90000,"P","2024-05-01","x"]])", "a/spa/:90000"},
        {"array form of six", R"([["a","spa","",90000,"P","2024-05-01"]])", "-"},
        {"array form of eight", R"([["a","spa","",90000,"P","2024-05-01","x",1]])", "-"},
        {"missing source empties all",
         file_of({a, R"({"car_id":"b","track_name":"t","track_config":"","time_ms":1,"driver_name":"",)"
                     R"("date":""})"}),
         "-"},
        {"unknown key skipped", file_of({element("a", "spa", "", 1, "d").insert(1, R"("k":[null],)")}),
         "a/spa/:1"},
        {"duplicate key", file_of({element("a", "spa", "", 1, "d").insert(1, R"("date":"x",)")}), "-"},
        {"a fraction", R"([["a","spa","",1.5,"P","d","x"]])", "-"},
        {"time beyond 32 bits", file_of({element("a", "spa", "", 2147483648LL, "d")}), "-"},
        {"a number as an element", "[1]", "-"},
        {"text after the array", "[] x", "-"},
        {"white space around", " \n[]\t ", ""},
        {"dropped: zero, negative, no car, no circuit",
         file_of({element("a", "spa", "", 0, "d"), element("b", "spa", "", -3, "d"),
                  element("", "spa", "", 5, "d"), element("c", "", "", 5, "d"),
                  element("d", "t", "", 7, "d")}),
         "d/t/:7"},
        {"the later wins whatever its time",
         file_of({element("a", "spa", "gp", 90000, "d"), element("a", "spa", "gp", 95000, "d")}),
         "a/spa/gp:95000"},
        {"layouts and ids kept apart, '|' in ids too",
         file_of({element("a", "spa", "gp", 3, "d"), element("a", "spa", "", 4, "d"),
                  element("a|b", "c", "", 5, "d"), element("a", "b|c", "", 6, "d")}),
         "a/spa/gp:3 a/spa/:4 a|b/c/:5 a/b|c/:6"},
        {"newest date first, then the faster, ties in file order",
         file_of({element("a", "t", "", 50, "2024-05-01"), element("b", "t", "", 70, "2024-05-02"),
                  element("c", "t", "", 60, "2024-05-02"), element("d", "t", "", 60, "2024-05-02"),
                  element("e", "t", "", 10, "2024-05"), element("f", "t", "", 10, "\xc3\xa9")}),
         "f/t/:10 c/t/:60 d/t/:60 b/t/:70 a/t/:50 e/t/:10"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(summary(c.text), c.want) << c.what;
}

TEST(BestLaps, SortsLongListsAsShortOnes) {
    std::vector<TrackRecord> records;
    // Each car id is unique, so nothing is merged. Times repeat every 11 records and dates every
    // 3, so records 33 apart tie on both: cars 0 and 33 each have 1000 and "2024-00". That gives
    // the sort many ties to keep in order.
    for (int i = 0; i < 200; ++i)
        records.push_back({"car" + std::to_string(i), "t", "", 1000 + (i * 37) % 11, "P",
                           "2024-0" + std::to_string(i % 3), ""});
    auto sorted = best_laps(records);
    ASSERT_EQ(sorted.size(), 200u);
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        const auto &a = sorted[i - 1], &b = sorted[i];
        // Car numbers rise with the input position, so on equal date and time a smaller number
        // must come first. This fails if the sort stops being stable.
        ASSERT_TRUE(a.date > b.date || (a.date == b.date && a.time_ms < b.time_ms) ||
                    (a.date == b.date && a.time_ms == b.time_ms &&
                     std::stoi(a.car_id.substr(3)) < std::stoi(b.car_id.substr(3))))
            << i;
    }
}

// The records go in unmerged, so one key may occur twice. The empty layout has 90000 and 85000 and
// yields 85000; the faster 80000 belongs to "gp" and must not leak in.
TEST(BestLaps, BestTimeMatchesIdsByteForByte) {
    const std::vector<TrackRecord> records = {
        {"a", "spa", "", 90000, "", "", ""},
        {"a", "spa", "gp", 80000, "", "", ""},
        {"a", "spa", "", 85000, "", "", ""},
    };
    EXPECT_EQ(best_time_among(records, "a", "spa", ""), 85000);
    EXPECT_EQ(best_time_among(records, "a", "spa", "gp"), 80000);
    EXPECT_EQ(best_time_among(records, "a", "Spa", ""), std::nullopt);
    EXPECT_EQ(best_time_among(records, "A", "spa", ""), std::nullopt);
    EXPECT_EQ(best_time_among({}, "a", "spa", ""), std::nullopt);
}

TEST(BestLaps, ReadsFilesUpToTenMebibytes) {
    platform::TempFolder data;
    const std::string path = data / "records.json";
    EXPECT_TRUE(read_best_laps(path).empty());  // missing

    std::string text = file_of({element("a", "spa", "", 90000, "d")});
    // Pads the file to exactly 10485760 bytes. White space after the array is allowed, so the
    // padding changes the size without changing what is parsed, and one more space below is enough
    // to make the result empty.
    text.append(k_records_read_limit - text.size(), ' ');
    data.write("records.json", text);
    EXPECT_EQ(read_best_laps(path).size(), 1u);
    data.write("records.json", text + " ");
    EXPECT_TRUE(read_best_laps(path).empty());

    // This file is tiny, so the size limit cannot be what empties it. One bad byte in a date loses
    // the whole list, not just that record.
    data.write("records.json", file_of({element("a", "spa", "", 90000, "d\xff")}));
    EXPECT_TRUE(read_best_laps(path).empty());  // not UTF-8
}

}  // namespace
}  // namespace vd::family
