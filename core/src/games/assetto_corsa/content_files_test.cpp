#include "games/assetto_corsa/content_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace vd::ac {
namespace {

TEST(NumberText, KeepsEveryDigitAndTheFullStop) {
    const std::pair<std::string, std::optional<float>> cases[] = {
        {"350bhp", 350.0f},
        {"5.8 km", 5.8f},
        {"1,200 kg", 1200.0f},
        {"480 hp @ 8000 rpm", 4808000.0f},
        {"-3", 3.0f},
        {".5", 0.5f},
        {"5.", 5.0f},
        {"1.2.3", std::nullopt},
        {".", std::nullopt},
        {"", std::nullopt},
        {"n/a", std::nullopt},
        {std::string(60, '9'), std::numeric_limits<float>::infinity()},
        {"0." + std::string(60, '0') + "1", 0.0f},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parse_number_text(text), expected) << text;
}

TEST(UiJsonRepair, MendsWhatRealFilesHoldAndNothingElse) {
    const std::pair<std::string, std::string> cases[] = {
        // Raw tab and line breaks inside strings; the same characters outside are left.
        {"{\"d\":\"a\tb\r\nc\"}\n", "{\"d\":\"a\\tb\\r\\nc\"}\n"},
        // An escaped quote does not end the string; the character after a backslash goes as it is.
        {"{\"d\":\"say \\\"hi\t\\\"\"}", "{\"d\":\"say \\\"hi\\t\\\"\"}"},
        {"{\"d\":\"a\\\nb\"}", "{\"d\":\"a\\\nb\"}"},
        // The byte-order mark goes; commas before a closing bracket go, those inside strings stay.
        {"\xef\xbb\xbf{\"a\":[1,2, ],\"b\":\",}\",\n}", "{\"a\":[1,2 ],\"b\":\",}\"\n}"},
        // Bytes that are not UTF-8 are Windows-1252; well-formed UTF-8 stays.
        {"{\"d\":\"caf\xe9 \x93q\x94 \xc3\xa9\"}",
         "{\"d\":\"caf\xc3\xa9 \xe2\x80\x9cq\xe2\x80\x9d \xc3\xa9\"}"},
        {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xe2\x82\xac"},  // an encoded surrogate is not UTF-8
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(repair_ui_json_text(in), out) << in;
}

TEST(FolderNames, AreFoundIgnoringAsciiCaseOnly) {
    const auto root = std::filesystem::path(::testing::TempDir()) / "content_files_names";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "UI");
    std::ofstream(root / "ui_car.json.bak") << "{}";
    std::ofstream(root / "\xc3\x89t\xc3\xa9.json") << "{}";  // "Été.json"
    const std::string folder = root.string();

    EXPECT_EQ(find_entry_ignoring_case(folder, "ui"), (root / "UI").string());
    EXPECT_EQ(find_entry_ignoring_case(folder, "ui_car.json"), std::nullopt);
    EXPECT_EQ(find_entry_ignoring_case(folder, "\xc3\x89T\xc3\x89.JSON"), std::nullopt);
    EXPECT_EQ(find_entry_ignoring_case(folder, "\xc3\x89T\xc3\xa9.JSON"),
              (root / "\xc3\x89t\xc3\xa9.json").string());
    EXPECT_EQ(find_entry_ignoring_case((root / "missing").string(), "ui"), std::nullopt);
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace vd::ac
