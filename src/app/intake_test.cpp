#include "app/intake.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "app/library/add_content.h"
#include "platform/fake/temp_folder.h"
#include "support/app_world.h"
#include "zip/zip_forge.h"

namespace vd::app {
namespace {

// An archive of a hundred thousand entries is read on a worker: the drop returns at once and the window
// lists nothing until the answer is taken in a frame. A second drop while it is read is read beside it,
// and what both hold is listed in the order they were dropped.
TEST(DropScan, ADropIsReadOnAWorkerAndASecondOneIsListedAfterIt) {
    platform::TempFolder drop;
    std::vector<zip::forge::Entry> many(100'000);
    many[0] = {.name = "big/data.acd"};
    many[1] = {.name = "big/ui/ui_car.json"};
    for (std::size_t i = 2; i < many.size(); ++i)
        many[i].name = "filler/" + std::to_string(i);
    drop.write("big.zip", zip::forge::archive(many));
    drop.write("small/data.acd", "acd");
    drop.write("notes/readme.txt", "nothing");

    App app;
    add_dropped_paths(app, {drop / "big.zip"});
    EXPECT_EQ(app.page, Page::Library);
    EXPECT_EQ(app.library.view, LibraryView::AddContent);
    ASSERT_EQ(app.dropped.scans.size(), 1u) << "the archive is read on a worker";
    EXPECT_TRUE(app.dropped.items.empty());
    EXPECT_EQ(reading_drop_text(app.dropped.scans[0]).substr(0, 15), "reading big.zip");

    add_dropped_paths(app, {drop / "small", drop / "notes"});
    EXPECT_EQ(app.dropped.scans.size(), 2u);
    ASSERT_TRUE(take_every_drop(app.dropped));
    ASSERT_EQ(app.dropped.items.size(), 2u);
    EXPECT_EQ(app.dropped.items[0].item.id, "big");
    EXPECT_EQ(app.dropped.items[1].item.id, "small");
    EXPECT_EQ(app.dropped.not_recognised, std::vector<std::string>{drop / "notes"});
}

// An archive that cannot be read is listed as damaged with the reader's reason, never as one in which
// nothing was recognised; a whole archive of other things is not recognised.
TEST(DropScan, AnArchiveThatCannotBeReadIsDamagedNotUnrecognised) {
    platform::TempFolder drop;
    const std::string whole = zip::forge::archive({{.name = "abc/data.acd"}, {.name = "abc/ui/ui_car.json"}});
    drop.write("cut.zip", whole.substr(0, whole.size() / 2));
    drop.write("garbage.zip", "these are not the bytes of an archive");
    drop.write("notes.zip", zip::forge::archive({{.name = "readme.txt"}}));

    App app;
    add_dropped_paths(app, {drop / "cut.zip", drop / "garbage.zip", drop / "notes.zip"});
    ASSERT_TRUE(take_every_drop(app.dropped));
    EXPECT_TRUE(app.dropped.items.empty());
    EXPECT_EQ(app.dropped.not_recognised, std::vector<std::string>{drop / "notes.zip"});
    ASSERT_EQ(app.dropped.damaged.size(), 2u);
    EXPECT_EQ(app.dropped.damaged[0].path, drop / "cut.zip");
    EXPECT_EQ(app.dropped.damaged[1].path, drop / "garbage.zip");
    EXPECT_EQ(damaged_drop_text(app.dropped.damaged[0]), "cut.zip is damaged: Not a zip archive");
    EXPECT_FALSE(nothing_dropped_yet(app.dropped, 0));
    EXPECT_TRUE(new_drop_listed(app.dropped));
}

TEST(DropScan, TheCountOfEntriesReadShowsOnlyForLongReads) {
    DropScan scan;
    scan.paths = {"/drop/a", "/drop/huge.zip"};
    scan.taken = 1;
    *scan.read = 1999;
    EXPECT_EQ(reading_drop_text(scan), "reading huge.zip");
    *scan.read = 40000;
    EXPECT_EQ(reading_drop_text(scan), "reading huge.zip  \u00b7  40000 entries so far");
}

}  // namespace
}  // namespace vd::app
