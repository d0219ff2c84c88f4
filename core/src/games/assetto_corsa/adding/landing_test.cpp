/*
 * Lays out on disk what a kill would leave of an install, runs finish_interrupted_installs on it
 * and compares the files left with the expected ones. Both table tests work this way: each case
 * gets a new temporary folder, filled from texts written as "path=content". One table covers items
 * below content/cars, the other the shader patch in the game folder itself. The last test calls
 * begin_landing and abandon_landing directly, with no kill between.
 */
#include "games/assetto_corsa/adding/landing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/fake/temp_folder.h"
#include "support/install_world.h"

namespace vd::ac {
namespace {

using platform::TempFolder;
using namespace test_game;

// The names are relative to the container the journal lies in: ".abc.installing" stands for
// content/cars/.abc.installing in these cases.
const std::string k_journal = "velodeck install\nitem=abc\nstaging=.abc.installing\naside=.abc.replaced\n";

// Each point a kill may cut an install off at, as the disk is left, and what the next start makes of it:
// the old item, or the whole new one, and nothing hidden left over.
TEST(FinishInterruptedInstalls, EveryCutOffEndsAsTheOldItemOrTheWholeNewOne) {
    // What decides most outcomes is whether "abc" itself is there: with ".abc.replaced" and no
    // "abc" the old item comes back even though a copy lies beside it, while with "abc" in place
    // the files set aside are removed.
    const struct {
        std::string_view what;
        Files before;
        Files after;
    } cases[] = {
        {"journal written", {".abc.install=" + k_journal, "abc/old=1"}, {"abc/old=1"}},
        {"journal cut off while written",
         {".abc.install=velodeck install\nitem=ab", "abc/old=1"},
         {"abc/old=1"}},
        {"copying", {".abc.install=" + k_journal, ".abc.installing/half=2", "abc/old=1"}, {"abc/old=1"}},
        {"copying a new item", {".abc.install=" + k_journal, ".abc.installing/half=2"}, {}},
        {"old item set aside",
         {".abc.install=" + k_journal, ".abc.installing/new=2", ".abc.replaced/old=1"},
         {"abc/old=1"}},
        {"new item in", {".abc.install=" + k_journal, ".abc.replaced/old=1", "abc/new=2"}, {"abc/new=2"}},
        {"old item half removed",
         {".abc.install=" + k_journal, ".abc.replaced/x=1", "abc/new=2"},
         {"abc/new=2"}},
        {"a livery's, as earlier builds named it",
         {"abc.skins..red.install=velodeck install\nitem=abc/skins/red\nstaging=abc/skins/.red.installing\n"
          "aside=abc/skins/.red.replaced\n",
          "abc/skins/.red.replaced/old=1", "abc/skins/.red.installing/new=2"},
         {"abc/skins/red/old=1"}},
        {"a file of the player's named like a journal",
         {"notes.install=velodeck install\nitem=abc\nstaging=.abc.installing\naside=.abc.replaced\n",
          "mine.install=x", "abc/old=1"},
         {"abc/old=1", "mine.install=x",
          "notes.install=velodeck install\nitem=abc\nstaging=.abc.installing\naside=.abc.replaced\n"}},
        {"a journal naming paths outside its folder",
         {".abc.install=velodeck install\nitem=../../x\nstaging=../.x\naside=.abc.replaced\n", "abc/old=1"},
         {"abc/old=1"}},
    };
    for (const auto& c : cases) {
        TempFolder game;
        for (const std::string& file : c.before) {
            // Splits at the first "=" only, as a journal's content has "=" signs of its own:
            // ".abc.install" is the path and "item=abc" stays in the content.
            std::size_t eq = file.find('=');
            game.write("content/cars/" + file.substr(0, eq), file.substr(eq + 1));
        }
        finish_interrupted_installs(game.path());
        EXPECT_EQ(files_below(game / "content/cars"), c.after) << c.what;
    }
}

TEST(FinishInterruptedInstalls, AWholePatchCopyGoesInAndAHalfOneGoes) {
    const std::string journal =
        "velodeck patch "
        "install\nitem=.\nstaging=.velodeck-patch.installing\naside=.velodeck-patch.replaced\n";
    // The "whole" line at the journal's end decides: without it the copy goes, with it the swap
    // carries on. In the second case dwrite.dll is already in and only its old file is dropped,
    // a.ini still has to replace its old one, and mine.ini stays because the copy has no such
    // file.
    const struct {
        std::string_view what;
        Files before;
        Files after;
    } cases[] = {
        {"copying",
         {".velodeck-patch.install=" + journal, ".velodeck-patch.installing/dwrite.dll=new",
          "dwrite.dll=old"},
         {"dwrite.dll=old"}},
        {"swapping",
         {".velodeck-patch.install=" + journal + "whole\n",
          ".velodeck-patch.installing/extension/a.ini=new a", ".velodeck-patch.replaced/dwrite.dll=old",
          "dwrite.dll=new", "extension/a.ini=old a", "extension/mine.ini=kept"},
         {"dwrite.dll=new", "extension/a.ini=new a", "extension/mine.ini=kept"}},
    };
    for (const auto& c : cases) {
        TempFolder game;
        for (const std::string& file : c.before) {
            std::size_t eq = file.find('=');
            game.write(file.substr(0, eq), file.substr(eq + 1));
        }
        finish_interrupted_installs(game.path());
        EXPECT_EQ(files_below(game.path()), c.after) << c.what;
    }
}

TEST(Landing, OneInstallOfAnItemAtATime) {
    TempFolder game;
    const std::string cars = game.make_folder("content/cars");
    auto first = begin_landing(cars, "abc");
    ASSERT_TRUE(first);
    auto second = begin_landing(cars, "abc");
    // The first landing is neither completed nor abandoned yet, so "abc" counts as busy;
    // abandoning it below must free the item for the third call.
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().text, first->destination + " is being installed already");
    abandon_landing(*first);
    EXPECT_TRUE(begin_landing(cars, "abc"));
}

}  // namespace
}  // namespace vd::ac
