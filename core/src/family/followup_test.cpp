/*
 * Pins the note's file name, its JSON forms and the rule that a fault means no note, first on
 * plain text and then through files in a temporary folder. One JSON sample and the struct it must
 * decode to feed most of the tests, and many faults are made by replacing one piece of that
 * sample. The disk tests write to file names that the first test proves, so a change in the
 * hashing breaks both.
 */
#include "family/followup.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/paths.h"

#include "platform/fake/temp_folder.h"

namespace vd::family {
namespace {

// The names are literals, not computed by the code under test, so a change to the hash, the
// separator or the zero padding shows up here.
TEST(Followup, FileNameIsFnv1aOverCarUnitSeparatorAndCircuit) {
    struct Case {
        std::string_view car, circuit, name;
    } cases[] = {
        {"abc", "xyz", "e656f8856af71b8f.json"},
        {"car773", "spa", "009310fbc0050a79.json"},  // leading zeros kept
        {"abc", "x", "63c6b02d768e860c.json"},
        {"abcx", "", "63568f2d762f4642.json"},  // the separator keeps it apart from the one above
    };
    for (const auto& c : cases)
        EXPECT_EQ(followup_file_name(c.car, c.circuit), c.name) << c.car << " / " << c.circuit;
}

TEST(Followup, StoresSitInTheFollowupFolder) {
    EXPECT_EQ(followup_store_in("/d").folder, platform::join("/d", "followup"));
}

// The second finding has no "parameters" key, which is the one optional field. The whole number 27
// has to decode into a float, and 25.5 has an exact float value, so comparing with == works.
constexpr std::string_view k_note = R"({
  "started": "2026-12-16 21:04", "car": "ks_bmw_m3", "track": "spa", "laps": 12, "best_ms": -5,
  "findings": [
    {"component": "tyres", "category": "pressure", "severity": "Critical", "message": "too hot",
     "parameters": [{"name": "PRESSURE_LF", "current": 27, "target": 25.5, "unit": "psi"}]},
    {"component": "brakes", "category": "balance", "severity": "Info", "message": "fine"}
  ]
})";

Remembered expected_note() {
    // Aggregate initialisation follows the order of the members in Remembered, so reordering those
    // breaks this line.
    Remembered r{"2026-12-16 21:04", "ks_bmw_m3", "spa", 12, -5, {}};
    r.findings.push_back(
        {"tyres", "pressure", Severity::Critical, "too hot", {{"PRESSURE_LF", 27, 25.5f, "psi"}}});
    r.findings.push_back({"brakes", "balance", Severity::Info, "fine", {}});
    return r;
}

TEST(Followup, ReadsBothFormsAndSkipsUnknownKeysAtEveryLevel) {
    const Remembered full = expected_note();
    Remembered three = full;
    // Only the findings differ from the full note, so the third case also checks the session
    // fields next to unknown keys.
    three.findings = {{"c", "k", Severity::Warning, "m", {{"X", 3.0f, 3.0f, "u"}}}};
    // The array form gives values in the order of the field mappings. Its last finding stops after
    // four values, which leaves the optional parameters empty.
    struct Case {
        std::string_view what;
        std::string text;
        Remembered want;
    } cases[] = {
        {"object form", std::string(k_note), full},
        {"array form at every level",
         R"(["2026-12-16 21:04","ks_bmw_m3","spa",12,-5,[["tyres","pressure","Critical","too hot",)"
         R"([["PRESSURE_LF",27,25.5,"psi"]]],["brakes","balance","Info","fine"]]])",
         full},
        {"3 and 3.0 alike, extra keys everywhere",
         R"({"x":[1,{"a":null}],"started":"2026-12-16 21:04","car":"ks_bmw_m3","track":"spa","laps":12,)"
         R"("best_ms":-5,"findings":[{"component":"c","category":"k","severity":"Warning","message":"m",)"
         R"("y":{},"parameters":[{"name":"X","current":3,"target":3.0,"unit":"u","z":true}]}]})",
         three},
    };
    for (const auto& c : cases) {
        auto got = parse_followup(c.text);
        // ASSERT and not EXPECT, because the next line dereferences the result.
        ASSERT_TRUE(got) << c.what << ": " << got.error().text;
        EXPECT_EQ(*got, c.want) << c.what;
    }
}

TEST(Followup, AnyFaultIsNoNote) {
    const std::string note(k_note);
    // Changes the first occurrence only. `from` must occur in the sample, as std::string::replace
    // throws when find gives npos.
    auto replaced = [&](std::string_view from, std::string_view to) {
        std::string t = note;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    // The number cases sit just past a limit: 2147483648 is one above the largest int32,
    // -2147483649 one below the smallest, and 1e39 is above the f32 maximum of about 3.4e38.
    struct Case {
        std::string_view what;
        std::string text;
    } cases[] = {
        {"lower-case severity", replaced("\"Critical\"", "\"warning\"")},
        {"severity as an object", replaced("\"Critical\"", "{\"Critical\": null}")},
        {"parameter without unit", replaced(", \"unit\": \"psi\"", "")},
        {"missing findings", R"({"started":"","car":"","track":"","laps":0,"best_ms":0})"},
        {"duplicate key", replaced("\"laps\": 12", "\"laps\": 12, \"laps\": 12")},
        {"null for a field", replaced("\"laps\": 12", "\"laps\": null")},
        {"negative laps", replaced("\"laps\": 12", "\"laps\": -1")},
        {"fractional laps", replaced("\"laps\": 12", "\"laps\": 1.5")},
        {"best_ms beyond 32 bits", replaced("-5", "2147483648")},
        {"best_ms at the bottom", replaced("-5", "-2147483649")},
        {"current beyond f32", replaced("27", "1e39")},
        {"target beyond f64", replaced("25.5", "-1e400")},
        {"an array of notes", "[" + note + "," + note + "]"},
        {"a second value after it", note + " {}"},
        {"trailing text", note + "x"},
        {"empty", ""},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(parse_followup(c.text)) << c.what;
    // White space on both sides is accepted, which shows that the trailing "x" and "{}" above fail
    // for their content.
    EXPECT_TRUE(parse_followup(" \t\r\n" + note + " \t\r\n"));
    // The smallest int32 itself still passes, one step from the refused -2147483649.
    EXPECT_TRUE(parse_followup(replaced("-5", "-2147483648")));
}

TEST(Followup, ReadsTheFileOfTheCarAndCircuitAndLeavesItAlone) {
    platform::TempFolder data;
    const FollowupStore store = followup_store_in(data.path());
    EXPECT_FALSE(read_followup(store, "abc", "xyz"));  // no folder at all

    const std::string path = data.write("followup/e656f8856af71b8f.json", k_note);
    EXPECT_EQ(read_followup(store, "abc", "xyz"), expected_note());
    // Ids are hashed byte for byte, so "ABC" leads to another file name, and no such file exists.
    EXPECT_FALSE(read_followup(store, "ABC", "xyz"));
    EXPECT_EQ(platform::read_file(path).value(), k_note);

    // The same path gets faulty text after a good read, so a note remembered from that read would
    // make the next check fail.
    data.write("followup/e656f8856af71b8f.json", std::string(k_note) + "x");
    EXPECT_FALSE(read_followup(store, "abc", "xyz"));

    // A folder stands where the note for "abc" and "x" would be, so the path exists but cannot be
    // read as a file.
    data.make_folder("followup/63c6b02d768e860c.json");
    EXPECT_FALSE(read_followup(store, "abc", "x"));
}

TEST(Followup, ANoteLargerThanTheLimitIsNoNote) {
    platform::TempFolder data;
    const FollowupStore store = followup_store_in(data.path());
    std::string text(k_note);
    // Spaces fill the text to exactly 10 << 20 = 10,485,760 bytes. They are valid after a note, so
    // size alone decides the result.
    text.append(k_followup_read_limit - text.size(), ' ');
    data.write("followup/e656f8856af71b8f.json", text);
    EXPECT_TRUE(read_followup(store, "abc", "xyz"));
    // One byte more is refused, which makes the limit inclusive.
    data.write("followup/e656f8856af71b8f.json", text + " ");
    EXPECT_FALSE(read_followup(store, "abc", "xyz"));
}

}  // namespace
}  // namespace vd::family
