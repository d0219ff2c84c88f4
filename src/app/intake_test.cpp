#include "app/intake.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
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
