/*
 * Checks how tyre pressures and setup groups are read, first from text alone and then through a
 * car folder on disk. The CarFolder tests put loose files and packs made by pack_acd into a
 * temporary folder, then look at which copy is used when one is missing, damaged or not UTF-8.
 */
#include "games/assetto_corsa/content/car_data.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "games/assetto_corsa/formats/acd_writer.h"
#include "platform/fake/temp_folder.h"
#include "platform/platform.h"

namespace vd::ac {
namespace {

// The two pressures stand or fall together, so a bad value in one section is enough to lose a good
// one in the other.
TEST(IdealPressures, ComeFromTheFrontAndRearSections) {
    // The second row mixes letter case, blanks inside the brackets, CRLF line ends and a last line
    // without an end. In the third, 10 and 45 sit on the inclusive bounds. 1e39 is above the
    // largest float, about 3.4e38.
    const std::pair<const char*, std::optional<IdealPressures>> cases[] = {
        {"[FRONT]\nPRESSURE_IDEAL=26 ; comment\n[REAR]\nPRESSURE_IDEAL=27.5\n", IdealPressures{26, 27.5}},
        {"[front]\r\npressure_ideal = 26\r\n[ rear ]\r\nPressure_Ideal=27.5", IdealPressures{26, 27.5}},
        {"[FRONT]\nPRESSURE_IDEAL=10\n[REAR]\nPRESSURE_IDEAL=45\n", IdealPressures{10, 45}},
        {"[FRONT]\nX#=1\nPRESSURE_IDEAL=30 # not a comment here\n[REAR]\nPRESSURE_IDEAL=30\n", std::nullopt},
        // The first key of the section decides, even when it is not a number.
        {"[FRONT]\nPRESSURE_IDEAL=26 psi\nPRESSURE_IDEAL=26\n[REAR]\nPRESSURE_IDEAL=27\n", std::nullopt},
        {"[FRONT]\nPRESSURE_IDEAL=9.99\n[REAR]\nPRESSURE_IDEAL=27\n", std::nullopt},
        {"[FRONT]\nPRESSURE_IDEAL=45.01\n[REAR]\nPRESSURE_IDEAL=27\n", std::nullopt},
        {"[FRONT]\nPRESSURE_IDEAL=1e39\n[REAR]\nPRESSURE_IDEAL=27\n", std::nullopt},
        {"[FRONT]\nPRESSURE_IDEAL=nan\n[REAR]\nPRESSURE_IDEAL=27\n", std::nullopt},
        {"[FRONT]\nPRESSURE_IDEAL=26\n", std::nullopt},
        // Before any header, or in a section that only begins with FRONT: not read.
        {"PRESSURE_IDEAL=26\n[FRONT_1]\nPRESSURE_IDEAL=26\n[REAR]\nPRESSURE_IDEAL=27\n", std::nullopt},
        // A later header ends the section.
        {"[FRONT]\n[OTHER]\nPRESSURE_IDEAL=26\n[REAR]\nPRESSURE_IDEAL=27\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ideal_pressures_from_text(text), expected) << text;
}

TEST(SetupAdjustables, ComeFromTheSectionNamesAsWritten) {
    // Filled by position, so a field added to SetupAdjustables would stay false here until this
    // list grows with it.
    SetupAdjustables all{true, true, true, true, true, true, true};
    EXPECT_EQ(
        setup_adjustables_from_text("[WING_1]\n[ARB_FRONT]\n[SPRING_RATE_LF]\n[DAMP_BUMP_LF]\n[DIFF_POWER]\n"
                                    "[FRONT_BIAS]\n  [ROD_LENGTH_LF]  \nSHOW_CLICKS=0\n"),
        all);
    // There are sections here, so the result is a value with no flag set, not an empty optional.
    EXPECT_EQ(setup_adjustables_from_text("[wing_1]\n[ WING_1]\n[FRONT_BIAS_X]\n"), SetupAdjustables{});
    EXPECT_EQ(setup_adjustables_from_text("[FUEL]\nMIN=1\n"), SetupAdjustables{});
    // "WING=2" is a key and not a header, so this text has no section at all.
    EXPECT_EQ(setup_adjustables_from_text("MIN=1\nWING=2\n"), std::nullopt);
    EXPECT_EQ(setup_adjustables_from_text(""), std::nullopt);

    SetupAdjustables wing_only;
    wing_only.wing = true;
    EXPECT_EQ(setup_adjustables_from_text("[WING"), wing_only);
    SetupAdjustables arb_only;
    arb_only.arb = true;
    // The prefix alone is enough; nothing has to follow it.
    EXPECT_EQ(setup_adjustables_from_text("[ARB]"), arb_only);
}

class CarFolder : public ::testing::Test {
  protected:
    void write(const std::string& relative, const std::string& bytes) {
        temp_.write("ks_fixture_car/" + relative, bytes);
    }

    platform::TempFolder temp_;
    // Must stay below temp_: members are initialised in the order they are declared, and this one
    // calls make_folder on it.
    std::string car_ = temp_.make_folder("ks_fixture_car");
};

// The loose pressures differ from the packed ones, so a result shows which copy it came from.
const std::string k_loose_tyres = "[FRONT]\nPRESSURE_IDEAL=20\n[REAR]\nPRESSURE_IDEAL=21\n";
const std::string k_packed_tyres = "[FRONT]\r\nPRESSURE_IDEAL=26\r\n[REAR]\r\nPRESSURE_IDEAL=27.5\r\n";
const std::string k_packed_setup = "[WING_1]\r\nMIN=0\r\n[FRONT_BIAS]\r\nMIN=50\r\n";

TEST_F(CarFolder, LooseFilesWinAndThePackedCopyCountsWithoutThem) {
    // Both files are in the pack but just tyres.ini is loose as well, so the same car takes one
    // from each place.
    write("data.acd",
          pack_acd("ks_fixture_car", {{"tyres.ini", k_packed_tyres}, {"setup.ini", k_packed_setup}}));
    write("data/tyres.ini", k_loose_tyres);

    EXPECT_EQ(read_car_data_file(car_, "tyres.ini"), k_loose_tyres);
    EXPECT_EQ(read_ideal_pressures(car_), (IdealPressures{20, 21}));
    EXPECT_EQ(read_car_data_file(car_, "setup.ini"), k_packed_setup);
    SetupAdjustables wing_and_bias;
    wing_and_bias.wing = wing_and_bias.brake_bias = true;
    EXPECT_EQ(read_setup_adjustables(car_), wing_and_bias);

    // The calls above have already read the loose copy; once it is gone, the same call must turn
    // to the pack and not to an earlier result.
    ASSERT_TRUE(platform::remove_file(car_ + "/data/tyres.ini"));
    EXPECT_EQ(read_car_data_file(car_, "tyres.ini"), k_packed_tyres);
    EXPECT_EQ(read_ideal_pressures(car_), (IdealPressures{26, 27.5}));
    // The same car reached through a path that ends in a separator.
    EXPECT_EQ(read_car_data_file(car_ + "/", "tyres.ini"), k_packed_tyres);
}

TEST_F(CarFolder, ALooseFileThatIsNotUtf8GivesWayToThePackedOne) {
    // The byte e9 is a whole letter in Latin-1, but in UTF-8 it opens a three-byte sequence that
    // is not completed here, so the text is invalid.
    write("data.acd",
          pack_acd("ks_fixture_car", {{"setup.ini", k_packed_setup}, {"bad.ini", "caf\xe9"}}, false));
    write("data/setup.ini", "[WING_1]\n; caf\xe9 in Latin-1\n");
    EXPECT_EQ(read_car_data_file(car_, "setup.ini"), k_packed_setup);
    // A packed entry that is not UTF-8 is nothing.
    EXPECT_EQ(read_car_data_file(car_, "bad.ini"), std::nullopt);
}

TEST_F(CarFolder, NothingWithoutDataOrWithABrokenPack) {
    EXPECT_EQ(read_ideal_pressures(car_), std::nullopt);
    EXPECT_EQ(read_setup_adjustables(car_), std::nullopt);

    std::string packed = pack_acd("ks_fixture_car", {{"tyres.ini", k_packed_tyres}});
    // Losing its last three bytes leaves the pack's one entry incomplete; the result must be
    // nothing, not a shortened text.
    write("data.acd", packed.substr(0, packed.size() - 3));
    EXPECT_EQ(read_car_data_file(car_, "tyres.ini"), std::nullopt);
    // A folder where the file should be is not a file.
    temp_.make_folder("ks_fixture_car/data/tyres.ini");
    // The cut-off data.acd is still in place, so there is no second copy to turn to.
    EXPECT_EQ(read_ideal_pressures(car_), std::nullopt);
}

}  // namespace
}  // namespace vd::ac
