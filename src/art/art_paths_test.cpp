/*
 * Checks the picture paths against a real temporary folder tree that the tests fill themselves.
 * One-letter files stand in for pictures, since the lookups return paths and not contents.
 * Expected paths are spelled out as text with forward slashes, separately from how the tree is
 * built, so a change in joining shows up. The last test runs one memo through a series of calls,
 * and its later steps rely on what the earlier ones left there.
 */
#include "art/art_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/fake/temp_folder.h"

namespace vd::art {
namespace {

namespace fs = std::filesystem;

class ArtPaths : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = temp_.path();
        game_ = root_.string();
    }

    fs::path skins(std::string_view car) const { return root_ / "content" / "cars" / car / "skins"; }
    // Creates the parents first, because an ofstream does not make folders and would fail without
    // a word.
    static void touch(const fs::path& p) {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "x";
    }
    std::string in_skins(std::string_view car, std::string_view livery, std::string_view file) const {
        return game_ + "/content/cars/" + std::string(car) + "/skins/" + std::string(livery) + "/" +
               std::string(file);
    }

    platform::TempFolder temp_;
    fs::path root_;
    std::string game_;
};

TEST_F(ArtPaths, LiveryPreviewPrefersJpgAndSkipsFoldersNamedLikePictures) {
    touch(skins("gt3") / "red" / "preview.jpg");
    touch(skins("gt3") / "red" / "preview.png");
    fs::create_directories(skins("gt3") / "blue" / "preview.jpg");
    touch(skins("gt3") / "blue" / "preview.png");
    fs::create_directories(skins("gt3") / "green");

    EXPECT_EQ(skin_preview_path(game_, "gt3", "red"), in_skins("gt3", "red", "preview.jpg"));
    EXPECT_EQ(skin_preview_path(game_, "gt3", "blue"), in_skins("gt3", "blue", "preview.png"));
    EXPECT_EQ(skin_preview_path(game_, "gt3", "green"), std::nullopt);
    EXPECT_EQ(skin_preview_path(game_, "gt3", "missing"), std::nullopt);
}

TEST_F(ArtPaths, CarPreviewFallsBackToFirstLiveryInByteOrder) {
    for (const char* name : {"red", "alpha", "Blue"})
        touch(skins("gt3") / name / "preview.png");
    fs::create_directories(skins("gt3") / "bare");
    touch(skins("gt3") / "Aaa-a-file");  // files inside skins are not liveries
    // "AAA" sorts before "Blue", so the search has to go on past a livery without a preview
    // instead of stopping at the first folder.
    touch(skins("gt3") / "AAA" / "not-a-preview.png");

    // "bare" has no preview of its own and falls back; "Blue" beats "alpha" because capital
    // letters have lower byte values.
    EXPECT_EQ(car_preview_path(game_, "gt3", "bare"), in_skins("gt3", "Blue", "preview.png"));
    EXPECT_EQ(car_preview_path(game_, "gt3", ""), in_skins("gt3", "Blue", "preview.png"));
    EXPECT_EQ(car_preview_path(game_, "gt3", "red"), in_skins("gt3", "red", "preview.png"));

    fs::create_directories(root_ / "content" / "cars" / "no_skins");
    EXPECT_EQ(car_preview_path(game_, "no_skins", ""), std::nullopt);
    fs::create_directories(skins("empty") / "one");
    EXPECT_EQ(car_preview_path(game_, "empty", "one"), std::nullopt);
}

TEST_F(ArtPaths, BadgeAndCircuitArtAreJoinedWithoutLooking) {
    EXPECT_EQ(car_badge_path(game_, "gt3"), game_ + "/content/cars/gt3/ui/badge.png");
    // A folder that already ends in a slash must not give a double one.
    EXPECT_EQ(car_badge_path("C:/AC/", "gt3"), "C:/AC/content/cars/gt3/ui/badge.png");
    const TrackArt spa_gp = track_art_paths(game_, "spa", "gp");
    EXPECT_EQ(spa_gp.preview, game_ + "/content/tracks/spa/ui/gp/preview.png");
    EXPECT_EQ(spa_gp.outline, game_ + "/content/tracks/spa/ui/gp/outline.png");
    const TrackArt spa = track_art_paths(game_, "spa", "");
    EXPECT_EQ(spa.preview, game_ + "/content/tracks/spa/ui/preview.png");
    EXPECT_EQ(spa.outline, game_ + "/content/tracks/spa/ui/outline.png");
}

TEST_F(ArtPaths, SelectedPreviewAsksTheDiskOncePerChoice) {
    touch(skins("gt3") / "b" / "preview.jpg");
    touch(skins("gt3") / "a" / "preview.png");
    std::optional<PreviewMemo> memo;
    const std::optional<std::string> folder = game_;

    EXPECT_EQ(selected_livery_preview("gt3", "", std::nullopt, memo, std::nullopt), std::nullopt);
    // No car in the plan and no catalogue yet: nothing.
    EXPECT_EQ(selected_livery_preview("", "", std::nullopt, memo, folder), std::nullopt);
    // The catalogue's first car, its first livery with a preview.
    EXPECT_EQ(selected_livery_preview("", "b", "gt3", memo, folder), in_skins("gt3", "a", "preview.png"));
    ac::Catalogue catalogue;
    catalogue.cars.resize(2);
    catalogue.cars[0].id = "gt3";
    kept::SessionPlan plan;
    plan.skin = "b";
    EXPECT_EQ(selected_livery_preview(plan, nullptr, memo, folder), std::nullopt);
    // The memo already holds gt3 with an empty livery from two calls back, and the plan's "b" is
    // dropped because the plan names no car, so this is the same question again.
    EXPECT_EQ(selected_livery_preview(plan, &catalogue, memo, folder), in_skins("gt3", "a", "preview.png"));

    EXPECT_EQ(selected_livery_preview("gt3", "b", std::nullopt, memo, folder),
              in_skins("gt3", "b", "preview.jpg"));
    // With the pictures gone a disk lookup would find nothing, so a path returned after this can
    // only come from the memo.
    fs::remove_all(skins("gt3"));
    // Same choice (the folder spelled with a trailing separator): the memo answers, the disk is not read.
    EXPECT_EQ(selected_livery_preview("gt3", "b", std::nullopt, memo, game_ + "/"),
              in_skins("gt3", "b", "preview.jpg"));
    // Another livery asks again.
    EXPECT_EQ(selected_livery_preview("gt3", "a", std::nullopt, memo, folder), std::nullopt);
    ASSERT_TRUE(memo);
    // A lookup that finds nothing replaces the memo too: its answer is empty and its livery is the
    // new one.
    EXPECT_EQ(memo->livery_id, "a");
}

}  // namespace
}  // namespace vd::art
