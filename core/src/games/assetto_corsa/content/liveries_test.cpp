/*
 * Checks how livery folders become names, numbers and preview pictures, and which ids are refused.
 * The name cases run on bare strings; the other tests build a small game or car tree in a
 * temporary folder and read it back. Each test makes its own tree, so none depends on another.
 */
#include "games/assetto_corsa/content/liveries.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "games/assetto_corsa/file_view.h"
#include "platform/fake/temp_folder.h"

namespace vd::ac {
namespace {

using platform::TempFolder;
using ::testing::ElementsAre;

// Only a number at the front, followed by "_", is dropped: "livery_2" keeps its 2, while "07_"
// leaves an empty name.
TEST(Liveries, NamesFromFolders) {
    const std::pair<const char*, const char*> cases[] = {
        {"07_red_bull-racing", "Red bull racing"},
        {"team-blue", "Team blue"},
        {"livery_2", "Livery 2"},
        {"_x", "X"},
        {"07_", ""},
        {"", ""},
        {"ßport", "SSport"},  // one letter may become several
        {"élan", "Élan"},
    };
    for (auto [folder, want] : cases)
        EXPECT_EQ(livery_name_from_folder(folder), want) << folder;
}

TEST(Liveries, ReadFromTheSkinsFolder) {
    TempFolder game;
    const std::string skins = game / "content/cars/rss/skins";
    // A blank skinname falls back to the folder name, giving "Red", while the number loses its
    // outer spaces and becomes "12".
    game.write("content/cars/rss/skins/07_red/ui_skin.json", R"({"skinname":"  ","number":" 12 "})");
    game.write("content/cars/rss/skins/a_blue/Ui_Skin.JSON", R"({"skinname":" Blue Team ","number":"0"})");
    // A number written as a JSON number is not taken, so this livery has none.
    game.write("content/cars/rss/skins/c_green/ui_skin.json", R"({"skinname":"Green","number":12})");
    game.write("content/cars/rss/skins/d_bad/ui_skin.json", "{broken");
    game.write("content/cars/rss/skins/e_spaces/ui_skin.json", R"({"number":"   "})");
    game.make_folder("content/cars/rss/skins/b_plain");
    game.write("content/cars/rss/skins/not_a_livery.png", "x");

    EXPECT_EQ(list_livery_folders(skins).size(), 6u);
    EXPECT_EQ(list_liveries(skins).size(), 6u);
    EXPECT_THAT(
        car_liveries(game.path(), "rss"),
        ElementsAre(Livery{"07_red", "Red", "12"}, Livery{"a_blue", "Blue Team", std::nullopt},
                    Livery{"b_plain", "B plain", std::nullopt}, Livery{"c_green", "Green", std::nullopt},
                    Livery{"d_bad", "D bad", std::nullopt}, Livery{"e_spaces", "E spaces", std::nullopt}));
    EXPECT_TRUE(list_liveries(game / "nowhere").empty());
}

TEST(Liveries, IdsThatWouldLeaveTheirFolderAreRefused) {
    TempFolder game;
    game.make_folder("content/cars/skins/x");  // what "cars/../cars" would reach
    // What ".." would reach. With both decoys in place, an empty result shows a refusal and not
    // merely a missing folder.
    game.make_folder("content/skins/y");
    for (const char* id : {"..", ".", "", "../cars", "a/b", "a\\b"}) {
        EXPECT_FALSE(safe_content_id(id)) << id;
        EXPECT_TRUE(car_liveries(game.path(), id).empty()) << id;
    }
    EXPECT_TRUE(safe_content_id("ks_bmw_m3..v2"));
}

TEST(Liveries, FirstPreviewInByteOrder) {
    TempFolder car;
    const auto folder = platform::OpenFolder::open(car.path());
    ASSERT_TRUE(folder);
    EXPECT_EQ(first_livery_preview(*folder, "skins"), std::nullopt);
    car.make_folder("skins/b/preview.jpg");  // a folder with a picture's name is no picture
    car.write("skins/b/preview.png", "png");
    car.write("skins/c/preview.jpg", "jpg");
    // Sorts before b but holds no picture, so the search has to move on.
    car.make_folder("skins/a");
    const std::string skins = car / "skins";
    // The png in b wins over the jpg in c: folder order comes before picture type.
    EXPECT_EQ(first_livery_preview(*folder, "skins"), join_names(skins, {"b", "preview.png"}));
    car.write("skins/b/preview.jpg/inside", "x");
    car.write("skins/B2/preview.jpg", "jpg");  // byte order: capitals first
    EXPECT_EQ(first_livery_preview(*folder, "skins"), join_names(skins, {"B2", "preview.jpg"}));
}

}  // namespace
}  // namespace vd::ac
