/*
 * Checks the setup code from reading items to saving a new file. Tables of inputs and wanted
 * results cover the functions that work on numbers and names, while listing and writing run
 * against real files in a temporary folder. The rewrite tests read the file's numbers from the
 * very text they rewrite, just as saving does, so reader and writer are tested together.
 */
#include "games/assetto_corsa/formats/setup_sheet.h"

#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"
#include "platform/paths.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace vd::ac {
namespace {

namespace fs = std::filesystem;

// Two of the six sections drop out: NO_STEP lacks a key and TEXTUAL has a word for its MIN. The
// other four keep their order.
TEST(SetupItems, ReadsItemsWithRangeAndStep) {
    auto items =
        read_setup_items(parse_ini_sections("[CAMBER_LF]\nMIN=-40\nMAX=0\nSTEP=1\nTAB=alignment\n"
                                            "[NO_STEP]\nMIN=0\nMAX=10\n"
                                            "[FUEL]\nmin=0\nmax=120\nstep=1 click\nname=   \ntab=  \n"
                                            "[WING_1]\nMIN=10\nMAX=0\nSTEP=1\nNAME= Rear wing \n"
                                            "[TEXTUAL]\nMIN=low\nMAX=10\nSTEP=1\n"
                                            "[ARB_FRONT]\nMIN=0\nMAX=1e300\nSTEP=1e-300\nTAB=gro\xC3\x9F\n"));
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0], (SetupItem{"CAMBER_LF", "Camber LF", "ALIGNMENT", -40, 0, 1, true}));
    // Lower-case keys are found, "1 click" reads as 1, and a blank name and tab fall back to the
    // section's words and GENERIC.
    EXPECT_EQ(items[1], (SetupItem{"FUEL", "Fuel", "GENERIC", 0, 120, 1, true}));
    // Reversed bounds keep their order in the item and merely switch stepping off.
    EXPECT_EQ(items[2], (SetupItem{"WING_1", "Rear wing", "GENERIC", 10, 0, 1, false}));
    // Upper-casing is more than ASCII here: the sharp s becomes two letters. The range divided by
    // the step overflows to infinity, which is above the step limit.
    EXPECT_EQ(items[3], (SetupItem{"ARB_FRONT", "Arb Front", "GROSS", 0, 1e300, 1e-300, false}));
}

// The cases fail for different reasons: a step that is zero, negative or not finite, an infinite
// bound, two million steps, and a step of 1 that vanishes next to 1e20.
TEST(SetupItems, FlagsItemsNoSteppingCouldFinish) {
    const char* cases[][3] = {
        {"0", "10", "0"},   {"0", "10", "-1"}, {"0", "10", "nan"},    {"0", "10", "inf"},
        {"-inf", "0", "1"}, {"0", "2e6", "1"}, {"1e20", "1e20", "1"},
    };
    for (auto& [min, max, step] : cases) {
        auto items = read_setup_items(
            parse_ini_sections(std::string("[X]\nMIN=") + min + "\nMAX=" + max + "\nSTEP=" + step + "\n"));
        // The item must still be there: a bad range is flagged, not filtered out.
        ASSERT_EQ(items.size(), 1u) << min << " " << max << " " << step;
        EXPECT_FALSE(items[0].steppable) << min << " " << max << " " << step;
    }
}

// Pieces under three bytes keep their case, empty pieces still leave their spaces, and É counts as
// one letter although it takes two bytes.
TEST(SetupItems, WordsOfASectionName) {
    const char* cases[][2] = {
        {"PRESSURE_LF", "Pressure LF"},
        {"CAMBER_RR", "Camber RR"},
        {"ABS", "Abs"},
        {"A__B", "A  B"},
        {"_X_", " X "},
        {"\xC3\x89TAT_XYZ", "\xC3\x89tat Xyz"},
        {"", ""},
    };
    for (auto& [section, words] : cases)
        EXPECT_EQ(setup_item_words(section), words) << section;
}

// INTERNAL has no VALUE and the "on" of ABS is no number, so both are left out. [WING_1] and
// [wing_1] are one section, and its later value, 4, replaces 3.
TEST(SavedSetup, KeepsSectionsWithANumericValue) {
    SavedSetupValues got = read_saved_setup(
        "[PRESSURE_LF]\nVALUE=26\n[INTERNAL]\nVERSION=2\n[ABS]\nVALUE=on\n[WING_1]\nVALUE=3\n[wing_1]\nvalue="
        "4\n");
    EXPECT_EQ(got, (SavedSetupValues{{"PRESSURE_LF", 26}, {"WING_1", 4}}));
    EXPECT_TRUE(read_saved_setup("not ini at all").empty());
}

// Builds a real folder tree for one car, with file times set by hand because the listing sorts by
// them.
class SavedSetups : public testing::Test {
  protected:
    void SetUp() override {
        docs = temp.path();
        car = docs / "Assetto Corsa" / "setups" / "ks_car";
        fs::create_directories(car);
    }

    // `relative` starts at the car's folder, so its first part is the track.
    void put(const fs::path& relative, std::chrono::seconds since_epoch) {
        fs::create_directories((car / relative).parent_path());
        // The unnamed stream closes at the end of this statement. Still open, it could write later
        // and replace the time set below.
        std::ofstream(car / relative) << "[X]\nVALUE=1\n";
        // The file clock may count from another epoch than the system clock, so the time is
        // converted, not copied.
        auto when = std::chrono::file_clock::from_sys(std::chrono::sys_seconds(since_epoch));
        fs::last_write_time(car / relative, when);
    }

    platform::TempFolder temp;
    fs::path docs;
    fs::path car;
};

// The four files that must not show up (outside a track folder, wrong extension, no name, one
// folder too deep) carry the newest time, so any that slipped through would head the list.
TEST_F(SavedSetups, NewestFirstThenByName) {
    using std::chrono::seconds;
    put("monza/race.ini", seconds(1'700'000'000));
    put("spa/quali.INI", seconds(1'700'086'400));
    put("spa/b.ini", seconds(1'690'000'000));
    put("monza/a.ini", seconds(1'690'000'000));
    put("loose.ini", seconds(1'800'000'000));
    put("spa/notes.txt", seconds(1'800'000'000));
    put("spa/.ini", seconds(1'800'000'000));
    put("spa/deeper/hidden.ini", seconds(1'800'000'000));
    // Five seconds before 1970, which has to come out as 0 and sort last.
    put("imola/old.ini", seconds(-5));

    const std::string documents = docs.string();
    std::vector<std::string> got;
    for (const SavedSetup& s : list_saved_setups(std::string_view(documents), "ks_car"))
        got.push_back(s.track + "/" + s.name + "@" + std::to_string(s.modified));
    // quali.INI shows that the extension's case does not matter, and the two files with equal
    // times are ordered by name.
    EXPECT_EQ(got, (std::vector<std::string>{"spa/quali@1700086400", "monza/race@1700000000",
                                             "monza/a@1690000000", "spa/b@1690000000", "imola/old@0"}));
    auto first = list_saved_setups(std::string_view(documents), "ks_car").front();
    // Compared as paths, not strings, so the kind of slash makes no difference on Windows.
    EXPECT_EQ(fs::path(first.path), car / "spa" / "quali.INI");

    EXPECT_TRUE(list_saved_setups(std::string_view(documents), "no_such_car").empty());
    platform::FakeOs os;
    os.set_known_folder(platform::KnownFolder::Documents, std::nullopt);
    EXPECT_TRUE(list_saved_setups(os, std::nullopt, "ks_car").empty()) << "no Documents folder at all";
}

// `steppable` is true whatever the range, which does no harm because matching and snapping do not
// read it.
SetupItem item(double min, double max, double step) {
    return SetupItem{"X", "X", "GENERIC", min, max, step, true};
}

// The range 0 to 10 by 0.5 has 20 steps, so 15 is too large for a value but is step 15, or 7.5,
// while 21 is neither. With a step of 0 the range 5 to 10 takes index 0, its minimum, and refuses
// index 1.
TEST(SetupValueMatching, ValueThenStepIndexThenNothing) {
    const double nan = std::nan("");
    const double inf = INFINITY;
    struct Case {
        SetupItem item;
        double file;
        std::optional<SetupValue> want;
    };
    const Case cases[] = {
        {item(0, 10, 0.5), 7.5, SetupValue{7.5, false}},
        {item(0, 10, 0.5), 15, SetupValue{7.5, true}},
        {item(0, 10, 0.5), 21, std::nullopt},             // more than 20 steps
        {item(0, 10, 0.5), 3.5, SetupValue{3.5, false}},  // in range: never an index
        {item(0, 10, 0.5), -1, std::nullopt},
        {item(0, 10, 0.5), 10.0004, SetupValue{10.0004, false}},  // within a thousandth of a step
        {item(20, 30, 1), 5, SetupValue{25, true}},
        {item(20, 30, 1), 5.5, std::nullopt},
        {item(10, 0, 1), 5, SetupValue{5, false}},  // reversed bounds
        {item(10, 0, 1), 0, SetupValue{0, false}},
        {item(5, 10, 0), 10.0000000005, SetupValue{10.0000000005, false}},
        {item(5, 10, 0), 0, SetupValue{5, true}},
        {item(5, 10, 0), 1, std::nullopt},
        {item(0, 10, 0.5), nan, std::nullopt},
        {item(0, 10, 0.5), inf, std::nullopt},
        {item(0, inf, 1), 3, std::nullopt},
        {item(0, 10, nan), 3, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(match_setup_value(c.item, c.file), c.want)
            << c.item.min << "/" << c.item.max << "/" << c.item.step << " with " << c.file;

    // Y's 5.5 lies outside 20 to 30 and is no whole index, and Z has a number but no item, so X
    // alone remains.
    std::vector<SetupItem> items{item(0, 10, 0.5), SetupItem{"Y", "Y", "T", 20, 30, 1, true}};
    EXPECT_EQ(match_saved_setup(items, {{"X", 15}, {"Y", 5.5}, {"Z", 1}}),
              (MatchedSetupValues{{"X", SetupValue{7.5, true}}}));
}

// Traced for 15 to 40 by 0.5: 26.06 is 22.12 steps above 15, which rounds to 22 and gives 26. With
// a step of 0 the number is clamped and not rounded, so 3.14159 stays.
TEST(SetupNumbers, SnapClampsAndStepsFromTheMinimum) {
    const double cases[][5] = {
        // min, max, step, x, snapped
        {0, 10, 0.5, 7.26, 7.5},  {0, 10, 0.5, 11, 10},
        {0, 10, 0.5, -3, 0},      {0, 10, 0.1, 0.30000000000000004, 0.3},
        {10, 0, 0.3, 5, 4.9},  // reversed: steps count from 10, not from 0 (which would give 5.1)
        {10, 0, 1, 12, 10},       {0, 10, 0, 3.14159, 3.14159},
        {15, 40, 0.5, 26.06, 26}, {20, 30, 1, 27.4, 27},
    };
    for (auto& [min, max, step, x, want] : cases)
        EXPECT_DOUBLE_EQ(snap_to_step(item(min, max, step), x), want)
            << min << "/" << max << "/" << step << " " << x;
    // Stands apart from the table to show that NaN lands on the lower bound.
    EXPECT_EQ(snap_to_step(item(0, 10, 0.5), std::nan("")), 0);
}

// Covers both ways of writing: 3.0000000001 is near enough to a whole number to lose its fraction,
// while 1.23456 is rounded at the fourth decimal. Numbers beyond a 64-bit integer stop at its
// limits.
TEST(SetupNumbers, LiteralsAreShortAndWhole) {
    const std::pair<double, const char*> cases[] = {
        {26.5, "26.5"},
        {26.0, "26"},
        {2.25, "2.25"},
        {1.23456, "1.2346"},
        {3.0000000001, "3"},
        {-0.5, "-0.5"},
        {-0.00001, "0"},
        {7, "7"},
        {1e30, "9223372036854775807"},
        {-INFINITY, "-9223372036854775808"},
        {std::nan(""), "0"},
    };
    for (auto& [w, want] : cases)
        EXPECT_EQ(setup_value_literal(w), want) << w;
}

// Letters of several bytes stay whole, and the three-byte dash becomes a single "_", not three.
// Dots and spaces go from the ends before the device check, whose "_" is put in front of any
// extension.
TEST(SetupNames, TypedNamesBecomeFileNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"Spa quali: wet/dry", "Spa quali_ wet_dry"},
        {"Monza (edited) [wet]", "Monza (edited) [wet]"},
        {"<a>|b?*\"c\"", "_a__b___c_"},
        {"..night..", "night"},
        {"   ", "setup"},
        {". .", "setup"},
        {"", "setup"},
        {"a\\b\tc", "a_b_c"},
        {"\xC3\xA9t\xC3\xA9 \xE4\xB8\xAD", "\xC3\xA9t\xC3\xA9 \xE4\xB8\xAD"},
        {"fast\xE2\x80\x94safe", "fast_safe"},
        {"bad\xFF", "bad_"},
        {"CON", "CON_"},
        {"com1", "com1_"},
        {"Lpt9", "Lpt9_"},
        {"nul.x", "nul_.x"},
        {"aux .x", "aux_ .x"},
        {"console", "console"},
        {"COM10", "COM10"},
    };
    for (auto& [typed, want] : cases)
        EXPECT_EQ(safe_setup_name(typed), want) << typed;
}

class SetupRewrite : public testing::Test {
  protected:
    // The ranges are chosen to settle the form: WING_1 starts at 20, so a small number can only be
    // a step index, while PRESSURE_LF starts at 0, so 26 is a value.
    std::vector<SetupItem> items{
        SetupItem{"PRESSURE_LF", "Pressure LF", "TYRES", 0, 40, 0.5, true},
        SetupItem{"WING_1", "Wing", "AERO", 20, 30, 1, true},
        SetupItem{"FUEL", "Fuel", "GENERIC", 0, 100, 1, true},
    };
    // Takes the file's numbers from the same text, which rewrite_setup_values relies on to tell
    // the two forms apart.
    std::string rewrite(std::string_view text, const SavedSetupValues& working) const {
        return rewrite_setup_values(text, items, read_saved_setup(text), working);
    }
};

TEST_F(SetupRewrite, WritesWorkingNumbersInTheFileForm) {
    // The wing is stored as a step index; the fuel has no working number; the last line has no end.
    const char* text =
        "[PRESSURE_LF]\r\nVALUE=26.0\r\n[WING_1]\r\nVALUE=5\r\n[FUEL]\r\nVALUE=30\r\n[CAR]\r\n"
        "MODEL=ks_car\r\n[PRESSURE_LF]\r\nVALUE=26";
    // The wing's 5 lies below 20 and so marks the index form; the working 27 is therefore written
    // as 27 - 20 = 7. Both PRESSURE_LF sections change, and the last line stays without an end.
    EXPECT_EQ(rewrite(text, {{"PRESSURE_LF", 26.5}, {"WING_1", 27}}),
              "[PRESSURE_LF]\r\nVALUE=26.5\r\n[WING_1]\r\nVALUE=7\r\n[FUEL]\r\nVALUE=30\r\n[CAR]\r\n"
              "MODEL=ks_car\r\n[PRESSURE_LF]\r\nVALUE=26.5");
    EXPECT_EQ(rewrite("[PRESSURE_LF]\nVALUE=26.5\n", {{"PRESSURE_LF", 26.0}}), "[PRESSURE_LF]\nVALUE=26\n");
    // Unchanged numbers come out in the short form; the working number is snapped first.
    EXPECT_EQ(rewrite("[PRESSURE_LF]\nVALUE = 26.50 \n", {{"PRESSURE_LF", 26.5}}),
              "[PRESSURE_LF]\nVALUE=26.5\n");
    // 26.26 is 52.52 steps of 0.5, which rounds to 53 and gives 26.5.
    EXPECT_EQ(rewrite("[PRESSURE_LF]\nVALUE=26\n", {{"PRESSURE_LF", 26.26}}), "[PRESSURE_LF]\nVALUE=26.5\n");
}

// The first VALUE stands above any header and belongs to no section. The header in lower case with
// a comment behind it still opens PRESSURE_LF, and VALUEX shows that the whole key has to match.
TEST_F(SetupRewrite, TouchesOnlyValueLinesOfItems) {
    const char* text =
        "VALUE=1\n"
        "; a note\n"
        "[pressure_lf] ; front left\n"
        "  value = 26\n"
        "VALUEX=9\n"
        "NAME=x\n"
        "[INTERNAL]\n"
        "VALUE=3\n"
        "[WING_1]\n"
        "VALUE=400\n"  // neither a value nor an index: left alone
        "[FUEL]\n"
        "VALUE=full\n";  // not a number: left alone
    // WING_1, FUEL and INTERNAL get working numbers too, so their lines stay because of the file's
    // number or the lacking item, not for want of an edit.
    EXPECT_EQ(rewrite(text, {{"PRESSURE_LF", 27}, {"WING_1", 27}, {"FUEL", 50}, {"INTERNAL", 1}}),
              "VALUE=1\n"
              "; a note\n"
              "[pressure_lf] ; front left\n"
              "VALUE=27\n"
              "VALUEX=9\n"
              "NAME=x\n"
              "[INTERNAL]\n"
              "VALUE=3\n"
              "[WING_1]\n"
              "VALUE=400\n"
              "[FUEL]\n"
              "VALUE=full\n");
    // Without working numbers the text comes back byte for byte, odd spacing included.
    EXPECT_EQ(rewrite(text, {}), text);
}

// The plain name and (2) are taken, so the text must land in (3) and both older files must keep
// their content.
TEST(SetupWriter, NeverReplacesAFile) {
    platform::TempFolder temp;
    const std::string setups = temp.make_folder("setups/ks_car");
    const std::string first = temp.write("setups/ks_car/spa/quali _edited_.ini", "one");
    const std::string second = temp.write("setups/ks_car/spa/quali _edited_ (2).ini", "two");

    auto written = write_new_setup(setups, "spa", "quali _edited_", "three");
    ASSERT_TRUE(written) << written.error().text;
    EXPECT_EQ(platform::file_name(*written), "quali _edited_ (3).ini");
    EXPECT_EQ(platform::read_file(*written).value(), "three");
    EXPECT_EQ(platform::read_file(first).value(), "one");
    EXPECT_EQ(platform::read_file(second).value(), "two");

    // An empty track means the folder "generic", which does not exist here; the writer makes no
    // folder, so the call has to fail.
    auto generic = write_new_setup(setups, "", "any", "x");
    ASSERT_FALSE(generic);
    const std::string want =
        "could not write " + platform::join(platform::join(setups, "generic"), "any.ini") + ": ";
    // Just the start is compared, because the reason behind the colon comes from the platform
    // layer.
    EXPECT_TRUE(generic.error().text.starts_with(want)) << generic.error().text;
}

TEST(SetupWriter, SaveAsNewWritesBesideTheLoadedSetup) {
#ifdef _WIN32
    GTEST_SKIP() << "the expected path is spelled with slashes, the writer joins with backslashes";
#endif
    platform::TempFolder temp;
    const std::string loaded_path = temp.write("setups/ks_car/monza/race.ini", "[FUEL]\r\nVALUE=30\r\n");
    const std::vector<SetupItem> items{SetupItem{"FUEL", "Fuel", "GENERIC", 0, 100, 1, true}};
    SavedSetup loaded{loaded_path, "race", "monza", 0};
    // The colon in the typed name becomes "_", so the new file is "race_ long.ini" in the same
    // track folder.
    auto saved = save_setup_as_new(loaded, "[FUEL]\r\nVALUE=30\r\n", items, {{"FUEL", 42}}, "race: long");
    // Both layers are checked: a setups folder was found, and the write succeeded.
    ASSERT_TRUE(saved && *saved);
    EXPECT_EQ(**saved, temp / "setups/ks_car/monza/race_ long.ini");
    EXPECT_EQ(platform::read_file(**saved).value(), "[FUEL]\r\nVALUE=42\r\n");
    // The loaded setup itself must be left as it was.
    EXPECT_EQ(platform::read_file(loaded_path).value(), "[FUEL]\r\nVALUE=30\r\n");

    // A bare file name has no track folder above it, so the outer result is empty and nothing is
    // written.
    EXPECT_FALSE(save_setup_as_new(SavedSetup{"race.ini", "race", "", 0}, "", items, {}, "x"));
}

}  // namespace
}  // namespace vd::ac
