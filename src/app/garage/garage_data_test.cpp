/*
 * Runs the garage functions on real files in a temporary folder, with a fake platform whose Steam
 * folder lies there too. The fixture writes one car's sheet and three setups with fixed times,
 * which settle their positions in the newest-first list: 0 is spa/quali, 1 is generic/base and 2
 * is spa/race. The tests address setups by these positions and change the circuit id or the car to
 * get past the early return of load_garage. The suggestions test needs no files and works on notes
 * built in memory.
 */
#include "app/garage/garage_data.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "app/garage/setup_editor.h"
#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"
#include "platform/paths.h"

namespace vd::app {
namespace {

namespace fs = std::filesystem;

// The car's sheet: a reversed range, an item kept as a step index, and three of the four pressures.
constexpr const char* k_sheet =
    "[PRESSURE_LF]\nMIN=15\nMAX=40\nSTEP=0.5\nTAB=TYRES\nNAME=Pressure LF\n"
    "[PRESSURE_RF]\nMIN=15\nMAX=40\nSTEP=0.1\nTAB=TYRES\n"
    "[PRESSURE_LR]\nMIN=15\nMAX=40\nSTEP=0.1\nTAB=TYRES\n"
    "[WING_1]\nMIN=20\nMAX=30\nSTEP=1\nTAB=AERO\n"
    "[CAMBER_LF]\nMIN=0\nMAX=-40\nSTEP=0.5\nTAB=ALIGNMENT\n"
    "[BROKEN]\nMIN=0\nMAX=inf\nSTEP=1\nTAB=ALIGNMENT\n";

// The Documents folder set for the game: inside its Proton prefix, where the game reads it off Windows.
constexpr std::string_view k_docs = "steam/steamapps/compatdata/244210/pfx/drive_c/docs";

class Garage : public testing::Test {
  protected:
    void SetUp() override {
        os.set_steam_folder(temp.make_folder("steam"));
        // This folder stays empty: the setups are written only under the folder named in the key,
        // so finding them shows that the key's folder was used.
        temp.make_folder("steam/steamapps/compatdata/244210/pfx/drive_c/users/steamuser/Documents");
        temp.write("game/content/cars/ks_car/data/setup.ini", k_sheet);
        setups = temp.make_folder(std::string(k_docs) + "/Assetto Corsa/setups/ks_car");
        // Newest first: spa/quali, generic/base (CRLF), spa/race.
        put("spa/quali.ini", "[PRESSURE_LF]\nVALUE=26\n[WING_1]\nVALUE=5\n[CAMBER_LF]\nVALUE=-2\n", 300);
        put("generic/base.ini", "[PRESSURE_LF]\r\nVALUE=27\r\n[WING_1]\r\nVALUE=3\r\n", 200);
        put("spa/race.ini", "[PRESSURE_LF]\nVALUE=28\n[WING_1]\nVALUE=25\n", 100);
    }

    // Sets the file time by hand, because files written one right after another could share a time
    // and leave their order to chance. A larger `seconds` is newer, so 400 goes ahead of the
    // fixture's 300.
    void put(std::string_view relative, std::string_view text, int seconds) {
        std::string path =
            temp.write(std::string(k_docs) + "/Assetto Corsa/setups/ks_car/" + std::string(relative), text);
        fs::last_write_time(path, std::chrono::file_clock::from_sys(std::chrono::sys_seconds(
                                      std::chrono::seconds(1'700'000'000 + seconds))));
    }

    // Another circuit changes the key but not which sheet and setups are read, so it serves to
    // force a second load.
    GarageKey key(std::string circuit = "spa") const {
        return GarageKey{"ks_car", std::move(circuit), temp / "game", temp / k_docs};
    }

    void load(std::string circuit = "spa") { load_garage(state, os, notes, key(std::move(circuit))); }

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const ac::SavedSetup& s : state.saved)
            out.push_back(s.track + "/" + s.name);
        return out;
    }

    platform::TempFolder temp;
    platform::FakeOs os;
    family::FollowupStore notes;
    std::string setups;
    GarageState state;
};

TEST_F(Garage, LoadsTheSheetAndTheNewestSetup) {
    load();
    ASSERT_TRUE(state.items);
    // Sections with a reversed or an infinite range count as items too.
    EXPECT_EQ(state.items->size(), 6u);
    EXPECT_EQ(names(), (std::vector<std::string>{"spa/quali", "generic/base", "spa/race"}));
    EXPECT_EQ(state.loaded, 0u);
    // CAMBER_LF's -2 lies inside its reversed range of 0 to -40 and is taken as it stands.
    // WING_1's 5 lies below its MIN of 20 and is read as a step index: 20 + 5 * 1 = 25, with the
    // flag set.
    EXPECT_EQ(state.values,
              (ac::MatchedSetupValues{
                  {"CAMBER_LF", {-2, false}}, {"PRESSURE_LF", {26, false}}, {"WING_1", {25, true}}}));
    EXPECT_EQ(state.edits, (SetupNumbers{{"CAMBER_LF", -2}, {"PRESSURE_LF", 26}, {"WING_1", 25}}));
    EXPECT_EQ(state.tab, "TYRES");
    EXPECT_EQ(state.save_as_name, "quali (edited)");
    EXPECT_FALSE(state.message);

    // The same inputs again read nothing, even though the disk changed.
    put("spa/newer.ini", "[PRESSURE_LF]\nVALUE=30\n", 400);
    // An edit that no file holds shows whether a load took place, since a load would replace it.
    state.edits["PRESSURE_LF"] = 31;
    load();
    EXPECT_EQ(state.saved.size(), 3u);
    EXPECT_EQ(state.edits["PRESSURE_LF"], 31);
    // Another circuit loads everything again.
    load("monza");
    EXPECT_EQ(state.saved.size(), 4u);
    // The newest file is now spa/newer.ini, and its 30 replaces the edit of 31.
    EXPECT_EQ(state.edits["PRESSURE_LF"], 30);
}

TEST_F(Garage, NoSheetNoItemsAndNoFolderNoSetups) {
    // Set beforehand to show that a car without a sheet leaves the chosen tab alone.
    state.tab = "AERO";
    load_garage(state, os, notes, GarageKey{"other_car", "spa", temp / "game", temp / k_docs});
    EXPECT_FALSE(state.items);
    EXPECT_TRUE(state.saved.empty());
    EXPECT_FALSE(state.loaded);
    EXPECT_EQ(state.tab, "AERO");
    // With an empty list even position 0 is past the end, which is not reported as a failure.
    EXPECT_FALSE(state.message);
}

TEST_F(Garage, ComparingTogglesAndEndsWhenLoaded) {
    load();
    compare_setups(state, 2);
    EXPECT_EQ(state.comparing, 2u);
    EXPECT_EQ(state.compare_values, (SetupNumbers{{"PRESSURE_LF", 28}, {"WING_1", 25}}));
    compare_setups(state, 2);
    EXPECT_FALSE(state.comparing);
    EXPECT_TRUE(state.compare_values.empty());

    // Compared once more, so that loading the same position has a comparison to end.
    compare_setups(state, 2);
    load_setup_against_sheet(state, 2);
    EXPECT_EQ(state.loaded, 2u);
    EXPECT_FALSE(state.comparing);
    EXPECT_TRUE(state.compare_values.empty());

    // Position 9 is past the three setups, so the loaded one is dropped and nothing takes its
    // place.
    load_setup_against_sheet(state, 9);
    EXPECT_FALSE(state.loaded);
    EXPECT_TRUE(state.values.empty() && state.edits.empty() && state.loaded_text.empty());
}

TEST_F(Garage, AnUnreadableSetupSaysSoAndLoadsNothing) {
    // The byte 0xFF cannot occur in UTF-8, so the file exists but its text is refused. Time 50
    // makes it the oldest, at position 3, and load() itself still succeeds with position 0.
    put("spa/broken.ini", "[PRESSURE_LF]\nVALUE=2\xFF\n", 50);
    load();
    load_setup_against_sheet(state, 3);
    EXPECT_FALSE(state.loaded);
    ASSERT_TRUE(state.message);
    EXPECT_EQ(state.message->text, "could not read " + state.saved[3].path);
    EXPECT_FALSE(state.message->ok);

    // Compared, it leaves the loaded setup in place.
    state.message.reset();
    load_setup_against_sheet(state, 0);
    compare_setups(state, 3);
    EXPECT_EQ(state.loaded, 0u);
    EXPECT_FALSE(state.comparing);
    EXPECT_EQ(state.message, (GarageMessage{"could not read " + state.saved[3].path, false}));
}

TEST_F(Garage, TheComparisonFollowsItsFile) {
    load();
    compare_setups(state, 2);  // spa/race
    // A new file moves every position; the comparison is found again by path.
    put("spa/newer.ini", "[PRESSURE_LF]\nVALUE=30\n", 400);
    // The order is now newer, quali, base, race, which moves race from 2 to 3.
    load("spa_other_layout_owner");
    EXPECT_EQ(state.loaded, 0u);
    ASSERT_EQ(state.comparing, 3u);
    EXPECT_EQ(state.saved[3].name, "race");
    EXPECT_EQ(state.compare_values, (SetupNumbers{{"PRESSURE_LF", 28}, {"WING_1", 25}}));

    // Another car has no such file: the comparison ends rather than show another file's numbers.
    load_garage(state, os, notes, GarageKey{"other_car", "spa", temp / "game", temp / k_docs});
    EXPECT_FALSE(state.comparing);
    EXPECT_TRUE(state.compare_values.empty());
}

TEST_F(Garage, SaveAsNewWritesBesideTheLoadedSetupAndLoadsIt) {
    load();
    compare_setups(state, 2);  // spa/race
    state.edits["PRESSURE_LF"] = 26.5;
    state.edits["WING_1"] = 27;
    save_setup_as_new(state, os);

    const std::string written = platform::join(platform::join(setups, "spa"), "quali (edited).ini");
    // WING_1 was stored as a step index, so 27 goes back as (27 - 20) / 1 = 7, while the pressure
    // is written as the plain number. CAMBER_LF was not edited and keeps its -2.
    EXPECT_EQ(platform::read_file(written).value(),
              "[PRESSURE_LF]\nVALUE=26.5\n[WING_1]\nVALUE=7\n[CAMBER_LF]\nVALUE=-2\n");
    EXPECT_EQ(state.message,
              (GarageMessage{"saved as \u201cquali (edited)\u201d \u2014 pick it in the game's setup screen",
                             true}));
    ASSERT_TRUE(state.loaded);
    // Checked by path and not by position, as the new file carries its time of writing and not one
    // set by put().
    EXPECT_TRUE(platform::paths_equal(state.saved[*state.loaded].path, written));
    // The written file is now the loaded one, so the working numbers no longer differ from it.
    EXPECT_EQ(changed_count(state), 0u);
    // The proposed name is built from the loaded setup's name, which already ends in "(edited)".
    EXPECT_EQ(state.save_as_name, "quali (edited) (edited)");
    // The list moved under the comparison; it still compares with spa/race.
    ASSERT_TRUE(state.comparing);
    EXPECT_EQ(state.saved[*state.comparing].name, "race");
    EXPECT_EQ(state.compare_values.at("PRESSURE_LF"), 28);
}

TEST_F(Garage, SaveAsNewWithoutAGenericFolderSaysWhy) {
#ifdef _WIN32
    GTEST_SKIP() << "the system words a missing folder differently";
#endif
    // This removes generic/base.ini as well. The setup put into "downloaded" has time 500, so it
    // is the newest and the one loaded.
    fs::remove_all(platform::join(setups, "generic"));
    put("downloaded/base.ini", "[PRESSURE_LF]\nVALUE=27\n", 500);
    load();
    // A setup in no folder of its own goes to "generic", which is not made.
    state.saved[0].track.clear();
    state.edits["PRESSURE_LF"] = 28;
    save_setup_as_new(state, os);
    ASSERT_TRUE(state.message);
    EXPECT_FALSE(state.message->ok);
    // Only the start is compared, because the system's own wording follows the colon.
    const std::string want =
        "could not write " + platform::join(platform::join(setups, "generic"), "base (edited).ini") + ": ";
    EXPECT_TRUE(state.message->text.starts_with(want)) << state.message->text;
    EXPECT_EQ(state.edits["PRESSURE_LF"], 28) << "the working numbers stay for another try";
}

// Of the three FL changes, 0.04 is too small and leaves the key free, 0.5 is taken, and 1.0 comes
// too late. RR falls by 0.3, but the car has no such item, and "fr" in lower case matches no name.
TEST(GarageSuggestions, FirstLargeEnoughChangePerTyre) {
    const std::vector<ac::SetupItem> items{
        ac::SetupItem{"PRESSURE_LF", "Pressure LF", "TYRES", 15, 40, 0.5, true},
        ac::SetupItem{"PRESSURE_RF", "Pressure RF", "TYRES", 15, 40, 0.5, true},
    };
    family::Remembered notes;
    notes.findings = {
        family::Said{
            "tyres", "pressure", family::Severity::Info, "nearly right", {{"FL", 26.0f, 26.04f, "psi"}}},
        family::Said{"tyres",
                     "pressure",
                     family::Severity::Warning,
                     "front left runs cold",
                     {{"FL", 26.0f, 26.5f, "psi"}, {"RR", 25.0f, 24.7f, "psi"}, {"fr", 25.0f, 26.0f, "psi"}}},
        family::Said{"tyres", "pressure", family::Severity::Info, "later", {{"FL", 26.0f, 27.0f, "psi"}}},
    };
    std::vector<PressureSuggestion> got = pressure_suggestions(items, notes);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].key, "PRESSURE_LF");
    EXPECT_EQ(got[0].message, "front left runs cold");
    // Subtracted in float and widened afterwards, in the same order as the function does it.
    EXPECT_DOUBLE_EQ(got[0].change, static_cast<double>(26.5f - 26.0f));
}

}  // namespace
}  // namespace vd::app
