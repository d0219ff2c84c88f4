#include "games/assetto_corsa/content/content_files.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/fake/temp_folder.h"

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

TEST(UiJson, ReadsTheFilesModdersShip) {
    platform::TempFolder temp;
    const auto write = [&](const std::string& name, const std::string& bytes) {
        return temp.write(name, bytes);
    };
    // Saved by a Windows editor: a byte-order mark, raw tabs and line breaks in the description, trailing
    // commas, and a Windows-1252 letter.
    const auto car = write("ui_car.json",
                           "\xef\xbb\xbf{\r\n\t\"name\": \"Fixture GT\",\r\n"
                           "\t\"description\": \"Fast.\r\n\tVery caf\xe9.\",\r\n"
                           "\t\"tags\": [\"gt\", \"rwd\",],\r\n"
                           "\t\"specs\": {\"bhp\": \"350bhp\", \"weight\": \"1,200kg\",},\r\n"
                           "\t\"year\": 2019,\r\n}\r\n");
    const auto doc = read_ui_json(car);
    ASSERT_TRUE(doc && doc->is_object());
    EXPECT_EQ(doc->find("name")->as_string(), "Fixture GT");
    EXPECT_EQ(doc->find("description")->as_string(), "Fast.\r\n\tVery caf\xc3\xa9.");
    EXPECT_EQ(doc->find("tags")->as_array().size(), 2u);
    EXPECT_EQ(doc->find("specs")->find("weight")->as_string(), "1,200kg");
    EXPECT_EQ(doc->find("year")->number_text(), "2019");

    // Strictly valid files are read as they are.
    const auto plain = read_ui_json(write("plain.json", "{\"name\":\"A\\tB\",\"length\":5.8}"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->find("name")->as_string(), "A\tB");

    // A backslash before a raw line break stays broken: the repair copies what follows a backslash.
    EXPECT_EQ(read_ui_json(write("escaped_break.json", "{\"d\":\"a\\\nb\"}")), std::nullopt);
    EXPECT_EQ(read_ui_json(write("not_json.json", "name = Fixture GT\n")), std::nullopt);
    EXPECT_EQ(read_ui_json(write("empty.json", "")), std::nullopt);
    EXPECT_EQ(read_ui_json(temp / "missing.json"), std::nullopt);
}

TEST(FolderNames, AreFoundIgnoringAsciiCaseOnly) {
    platform::TempFolder temp;
    temp.make_folder("UI");
    temp.write("ui_car.json.bak", "{}");
    temp.write("\xc3\x89t\xc3\xa9.json", "{}");  // "Été.json"
    const std::string folder = temp.path();

    EXPECT_EQ(find_entry_ignoring_case(folder, "ui"), temp / "UI");
    EXPECT_EQ(find_entry_ignoring_case(folder, "ui_car.json"), std::nullopt);
    EXPECT_EQ(find_entry_ignoring_case(folder, "\xc3\x89T\xc3\x89.JSON"), std::nullopt);
    EXPECT_EQ(find_entry_ignoring_case(folder, "\xc3\x89T\xc3\xa9.JSON"), temp / "\xc3\x89t\xc3\xa9.json");
    EXPECT_EQ(find_entry_ignoring_case(temp / "missing", "ui"), std::nullopt);

    // A listing made while looking is kept for the next name, and a kept one is searched instead of the
    // folder: the exact name first, wherever it stands.
    std::optional<std::vector<platform::FolderEntry>> listing;
    EXPECT_EQ(find_entry_ignoring_case(folder, "UI_CAR.JSON", &listing), std::nullopt);
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->size(), 3u);
    temp.write("late.json", "{}");
    EXPECT_EQ(find_entry_ignoring_case(folder, "LATE.json", &listing), std::nullopt);
    listing->push_back({.name = "ui", .raw_name = "ui"});
    EXPECT_EQ(find_entry_ignoring_case(folder, "ui", &listing), temp / "ui");
    EXPECT_EQ(find_entry_ignoring_case(folder, "Ui", &listing), temp / "UI");
}

}  // namespace
}  // namespace vd::ac
