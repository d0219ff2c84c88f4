/*
 * Checks that a session plan survives the trip to its file and back, and that a faulty file yields
 * the empty plan instead of a partly filled one. Each test starts with a folder path that does not
 * exist yet. Text goes in through put or save_session_plan and is judged through load, or byte for
 * byte through slurp.
 */
#include "kept/plan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/fake/temp_folder.h"

namespace vd::kept {
namespace {

namespace fs = std::filesystem;

class PlanFile : public testing::Test {
  protected:
    void SetUp() override {
        folder = fs::path(temp.path()) / "plan";  // not there until the plan is written
    }

    // Creates the folder first, since an ofstream makes no directories. Binary mode keeps "\r\n"
    // and stray bytes as given, and the temporary stream closes at the end of its statement, so a
    // following load sees the whole text.
    void put(std::string_view text) {
        fs::create_directories(folder);
        std::ofstream(folder / k_plan_file, std::ios::binary) << text;
    }
    // A file that cannot be opened gives an empty string, the same as an empty file.
    std::string slurp() {
        std::ifstream in(folder / k_plan_file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    SessionPlan load() { return load_session_plan(folder.string()); }

    platform::TempFolder temp;
    fs::path folder;
};

TEST_F(PlanFile, TheEmptyPlanIsWrittenExactly) {
    EXPECT_EQ(load(), SessionPlan{});
    EXPECT_FALSE(fs::exists(folder)) << "loading creates nothing";
    save_session_plan(folder.string(), SessionPlan{});
    EXPECT_EQ(slurp(), R"({
  "car": "",
  "skin": "",
  "track": "",
  "track_config": "",
  "hour": null,
  "ambient_c": null,
  "weather": null,
  "grip": null,
  "penalties": null,
  "kind": null,
  "minutes": null,
  "laps": null,
  "opponents": null,
  "ai_level": null,
  "start": null,
  "field": null,
  "practice_minutes": null,
  "qualifying_minutes": null,
  "aids": []
})");
}

// Two values sit on the edge of their range: weather is 2^64 - 1, which a double would round, and
// qualifying_minutes is 2^32 - 1, which a signed 32-bit integer cannot hold. The car name needs
// both quote and backslash escapes.
TEST_F(PlanFile, AFullPlanReadsBackAsWritten) {
    SessionPlan plan{"ks_ferrari \"sf\" \\ 70",
                     "rosso",
                     "ks_n\xC3\xBCrburgring",
                     "layout_gp",
                     11,
                     24,
                     18'446'744'073'709'551'615ull,
                     100,
                     false,
                     SessionKind::TimeAttack,
                     30,
                     5,
                     9,
                     90,
                     6,
                     Field::SameClass,
                     10,
                     4'294'967'295u,
                     {{"ABS", "2"}, {"IDEAL_LINE", "1"}}};
    save_session_plan(folder.string(), plan);
    std::string text = slurp();
    EXPECT_NE(text.find(R"("car": "ks_ferrari \"sf\" \\ 70")"), std::string::npos) << text;
    EXPECT_NE(text.find("\"track\": \"ks_n\xC3\xBCrburgring\""), std::string::npos) << text;
    EXPECT_NE(text.find(R"("kind": "TimeAttack")"), std::string::npos) << text;
    EXPECT_EQ(load(), plan);
}

TEST_F(PlanFile, ReadsBothFormsAndRejectsTheWholeFileOnAnyFault) {
    SessionPlan hour7;
    hour7.hour = 7;
    SessionPlan race;
    race.kind = SessionKind::Race;
    SessionPlan weather9;
    weather9.weather = 9;
    SessionPlan three;
    three.car = "car";
    three.skin = "skin";
    three.track = "track";
    // Mild faults still lose the car as well: 4294967296 is one above the 32-bit maximum, 11.0 and
    // 1e1 are whole numbers but not written as integers, and the long array holds 20 values for 19
    // fields.
    struct Case {
        std::string text;
        SessionPlan expected;
    } cases[] = {
        {R"({"hour": 7})", hour7},
        {"{\"hour\": 7}\r\n\t ", hour7},
        {R"({"kind": "Race"})", race},
        {R"({"kind": {"Race": null}, "unknown": [1, {"a": null}]})", race},
        {R"({"kind": null})", {}},
        {R"({"weather": 9})", weather9},
        {R"(["car", "skin", "track"])", three},
        {"[]", {}},
        // Each of these loses the whole file.
        {R"({"hour": -1, "car": "x"})", {}},
        {R"({"hour": 11.0, "car": "x"})", {}},
        {R"({"hour": 1e1, "car": "x"})", {}},
        {R"({"hour": "11", "car": "x"})", {}},
        {R"({"hour": 4294967296, "car": "x"})", {}},
        {R"({"car": null})", {}},
        {R"({"kind": "race", "car": "x"})", {}},
        {R"({"laps": 3, "car": "x", "laps": 4})", {}},
        {R"(["x", "", "", "", null, null, null, null, null, null, null, null, null, null, null, null, null, null,
            [], null])",
         {}},
        {R"(["x", "skin",])", {}},
        {R"({"car": "x"} {})", {}},
        {R"({"car": "x"},)", {}},
        {"\xEF\xBB\xBF{\"car\": \"x\"}", {}},
        {"{\"car\": \"\xE9\"}", {}},
        {"null", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        put(c.text);
        EXPECT_EQ(load(), c.expected) << c.text;
    }
}

}  // namespace
}  // namespace vd::kept
