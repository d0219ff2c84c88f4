#include "platform/folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fake/temp_folder.h"
#include "platform/host.h"
#include "platform/paths.h"

namespace vd::platform {
namespace {

// What a listing says of each entry, in a form that compares whole.
std::vector<std::string> described(const Result<std::vector<FolderEntry>>& listing) {
    if (!listing) return {"error: " + listing.error().text};
    std::vector<std::string> out;
    for (const FolderEntry& e : *listing) {
        out.push_back(e.raw_name + " " + std::to_string(static_cast<int>(e.own_kind)) + " " +
                      std::to_string(static_cast<int>(e.kind)) + " " + std::to_string(e.size));
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string text_of(const Result<std::string>& read) {
    return read ? "bytes: " + *read : "error: " + read.error().text;
}

// Every call on a path inside an open folder answers exactly as the path call on the joined path: the
// kinds, the bytes, the listings and the failures' texts.
TEST(OpenFolder, AnswersAsThePathCallsOnTheJoinedPath) {
    TempFolder temp;
    temp.write("car/ui/ui_car.json", "{\"name\":\"A\"}");
    temp.write("car/data/ten", "0123456789");
    temp.write("car/empty", "");
    temp.make_folder("car/skins/red");
    const bool pipe = temp.make_pipe("car/data.acd");
    std::error_code error;
    std::filesystem::create_symlink(std::filesystem::u8path(temp / "car/data/ten"),
                                    std::filesystem::u8path(temp / "car/linked"), error);
    std::filesystem::create_symlink("gone", std::filesystem::u8path(temp / "car/dangling"), error);

    auto folder = OpenFolder::open(temp.path());
    ASSERT_TRUE(folder) << folder.error().text;
    EXPECT_EQ(folder->path_of("car/ui"), join(join(temp.path(), "car"), "ui"));
    for (const char* relative :
         {"car/ui/ui_car.json", "car/data/ten", "car/empty", "car/skins", "car/skins/red", "car/data.acd",
          "car/linked", "car/dangling", "car/missing", "car/empty/below", "car", "car/ui/../data/ten"}) {
        const std::string path = folder->path_of(relative);
        SCOPED_TRACE(relative);
        EXPECT_EQ(folder->kind(relative), file_kind(path));
        EXPECT_EQ(folder->own_kind(relative), own_file_kind(path));
        EXPECT_EQ(text_of(folder->read(relative)), text_of(read_file(path)));
        EXPECT_EQ(text_of(folder->read(relative, 9)), text_of(read_file(path, 9)));
        EXPECT_EQ(text_of(folder->read(relative, 10)), text_of(read_file(path, 10)));
        for (Listing detail : {Listing::Full, Listing::Kinds})
            EXPECT_EQ(described(folder->list(relative, detail)), described(list_folder(path, detail)));
    }
    if (pipe) {
        EXPECT_EQ(folder->read("car/data.acd").error().text,
                  folder->path_of("car/data.acd") + ": not a plain file");
    }
}

// A path that is not inside the folder is refused, never taken from the root or cut at a NUL.
TEST(OpenFolder, RefusesPathsThatAreNotInsideIt) {
    TempFolder temp;
    temp.write("a", "inside");
    auto folder = OpenFolder::open(temp / "a");
    EXPECT_FALSE(folder);  // a file is no folder
    folder = OpenFolder::open(temp.path());
    ASSERT_TRUE(folder);
    const std::string outside = temp.write("outside/a", "outside");
    for (std::string_view relative :
         {std::string_view(), std::string_view(outside), std::string_view("a\0b", 3)}) {
        SCOPED_TRACE(relative);
        EXPECT_EQ(folder->kind(relative), FileKind::Missing);
        EXPECT_EQ(folder->own_kind(relative), FileKind::Missing);
        ASSERT_FALSE(folder->read(relative));
        EXPECT_TRUE(folder->read(relative).error().text.starts_with(temp.path()))
            << folder->read(relative).error().text;
        EXPECT_FALSE(folder->list(relative));
    }
    EXPECT_FALSE(OpenFolder::open(""));
    EXPECT_FALSE(OpenFolder::open(std::string_view("a\0b", 3)));
}

// A file the system gives no size for is read to its end, however many reads that takes.
TEST(OpenFolder, ReadsGeneratedFilesWhole) {
    if (k_windows) GTEST_SKIP() << "no generated files here";
    auto proc = OpenFolder::open("/proc/self");
    ASSERT_TRUE(proc);
    const auto maps = proc->read("maps");
    ASSERT_TRUE(maps);
    EXPECT_GT(maps->size(), 4096u);
    EXPECT_EQ(maps->back(), '\n');
    EXPECT_EQ(proc->read("cmdline").value(), read_file("/proc/self/cmdline").value());
}

}  // namespace
}  // namespace vd::platform
