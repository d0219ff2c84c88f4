/*
 * Checks the setup readers on small INI texts and the folder search on real files in a temporary
 * directory. The INI cases run through `parse_ini_sections` first, so they also depend on how that
 * parser treats letter case and repeated sections. The folder cases share a fixture that builds a
 * car's setups folder before each test and deletes it afterwards, with file times set explicitly
 * so that the order is predictable.
 */
#include "games/assetto_corsa/setup_sheet.h"

#include "platform/fake/fake_os.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace vd::ac {
namespace {

namespace fs = std::filesystem;

TEST(SetupItems, ReadsItemsWithRangeAndStep) {
    auto items =
        read_setup_items(parse_ini_sections("[CAMBER_LF]\nMIN=-40\nMAX=0\nSTEP=1\nTAB=alignment\n"
                                            "[NO_STEP]\nMIN=0\nMAX=10\n"
                                            "[FUEL]\nmin=0\nmax=120\nstep=1 click\nname=   \ntab=  \n"
                                            "[WING_1]\nMIN=10\nMAX=0\nSTEP=1\nNAME= Rear wing \n"
                                            "[TEXTUAL]\nMIN=low\nMAX=10\nSTEP=1\n"
                                            "[ARB_FRONT]\nMIN=0\nMAX=1e300\nSTEP=1e-300\nTAB=gro\xC3\x9F\n"));
    // Two of the six sections drop out: NO_STEP has no STEP, and TEXTUAL has a MIN that is not a
    // number. WING_1 stays although its range is reversed, but it is not steppable.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0], (SetupItem{"CAMBER_LF", "Camber LF", "ALIGNMENT", -40, 0, 1, true}));
    EXPECT_EQ(items[1], (SetupItem{"FUEL", "Fuel", "GENERIC", 0, 120, 1, true}));
    EXPECT_EQ(items[2], (SetupItem{"WING_1", "Rear wing", "GENERIC", 10, 0, 1, false}));
    // The sharp s in the tab upper-cases to two letters, so the text changes length, not just
    // case.
    EXPECT_EQ(items[3], (SetupItem{"ARB_FRONT", "Arb Front", "GROSS", 0, 1e300, 1e-300, false}));
}

// The items must still be returned, since only the flag reports the problem. The last case has
// equal ends, so its step count is 0, and it fails solely because adding 1 to 1e20 changes
// nothing.
TEST(SetupItems, FlagsItemsNoSteppingCouldFinish) {
    const char* cases[][3] = {
        {"0", "10", "0"},   {"0", "10", "-1"}, {"0", "10", "nan"},    {"0", "10", "inf"},
        {"-inf", "0", "1"}, {"0", "2e6", "1"}, {"1e20", "1e20", "1"},
    };
    for (auto& [min, max, step] : cases) {
        auto items = read_setup_items(
            parse_ini_sections(std::string("[X]\nMIN=") + min + "\nMAX=" + max + "\nSTEP=" + step + "\n"));
        ASSERT_EQ(items.size(), 1u) << min << " " << max << " " << step;
        EXPECT_FALSE(items[0].steppable) << min << " " << max << " " << step;
    }
}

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

TEST(SavedSetup, KeepsSectionsWithANumericValue) {
    SavedSetupValues got = read_saved_setup(
        "[PRESSURE_LF]\nVALUE=26\n[INTERNAL]\nVERSION=2\n[ABS]\nVALUE=on\n[WING_1]\nVALUE=3\n[wing_1]\nvalue="
        "4\n");
    // "on" is not a number, and INTERNAL has no VALUE. The sections WING_1 and wing_1 count as
    // one, and the later value, 4, replaces 3.
    EXPECT_EQ(got, (SavedSetupValues{{"PRESSURE_LF", 26}, {"WING_1", 4}}));
    EXPECT_TRUE(read_saved_setup("not ini at all").empty());
}

class SavedSetups : public testing::Test {
  protected:
    void SetUp() override {
        docs = fs::temp_directory_path() / "velodeck-setups";
        // Clears whatever an interrupted earlier run left behind, which would otherwise turn up in
        // the results.
        fs::remove_all(docs);
        car = docs / "Assetto Corsa" / "setups" / "ks_car";
        fs::create_directories(car);
    }
    void TearDown() override { fs::remove_all(docs); }

    void put(const fs::path& relative, std::chrono::seconds since_epoch) {
        fs::create_directories((car / relative).parent_path());
        std::ofstream(car / relative) << "[X]\nVALUE=1\n";
        // File times use their own clock, whose epoch may differ from the system clock's, so the
        // Unix time is converted first.
        auto when = std::chrono::file_clock::from_sys(std::chrono::sys_seconds(since_epoch));
        fs::last_write_time(car / relative, when);
    }

    fs::path docs;
    fs::path car;
};

TEST_F(SavedSetups, NewestFirstThenByName) {
    using std::chrono::seconds;
    put("monza/race.ini", seconds(1'700'000'000));
    put("spa/quali.INI", seconds(1'700'086'400));
    put("spa/b.ini", seconds(1'690'000'000));
    put("monza/a.ini", seconds(1'690'000'000));
    // This file and the next three must be left out. They carry the latest time of all, so one let
    // in by mistake would show up at the head of the list.
    put("loose.ini", seconds(1'800'000'000));
    put("spa/notes.txt", seconds(1'800'000'000));
    put("spa/.ini", seconds(1'800'000'000));
    put("spa/deeper/hidden.ini", seconds(1'800'000'000));
    // A time before 1970 must come out as 0 and not wrap round to a huge unsigned number, which
    // would sort first.
    put("imola/old.ini", seconds(-5));

    platform::FakeOs os;
    std::optional<std::string> configured = docs.string();
    std::vector<std::string> got;
    for (const SavedSetup& s : list_saved_setups(os, configured, "ks_car"))
        got.push_back(s.track + "/" + s.name + "@" + std::to_string(s.modified));
    // monza/a and spa/b have the same time, so the setup name decides between them, not the track.
    EXPECT_EQ(got, (std::vector<std::string>{"spa/quali@1700086400", "monza/race@1700000000",
                                             "monza/a@1690000000", "spa/b@1690000000", "imola/old@0"}));
    auto first = list_saved_setups(os, configured, "ks_car").front();
    EXPECT_EQ(fs::path(first.path), car / "spa" / "quali.INI");

    EXPECT_TRUE(list_saved_setups(os, configured, "no_such_car").empty());
    EXPECT_TRUE(list_saved_setups(os, std::nullopt, "ks_car").empty()) << "no Documents folder at all";
}

}  // namespace
}  // namespace vd::ac
