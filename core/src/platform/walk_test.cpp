/*
 * Runs the walk and the removal on real temporary folders, and checks free_space as well. The
 * walk's results are turned into strings so that order, kind and depth can be compared together.
 * The removal test keeps a file outside the tree, reachable through a link where one can be made,
 * and reads it back after each removal.
 */
#include "platform/walk.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fake/temp_folder.h"
#include "platform/paths.h"

namespace vd::platform {
namespace {

// A link made by the test; false where the system or the user may not make one (Windows without the
// right, Wine).
bool make_folder_link(const std::string& target, const std::string& link) {
    std::error_code error;
    // The overload taking an error code does not throw when the system refuses, so a refusal comes
    // back as false.
    std::filesystem::create_directory_symlink(std::filesystem::u8path(target), std::filesystem::u8path(link),
                                              error);
    return !error;
}

// Gives one string for each visited entry: the relative name, a slash after folders, then "@" and
// the depth, as in "a/b/@2" or "e.txt@1".
std::vector<std::string> walked(std::string_view root, int max_depth) {
    std::vector<std::string> seen;
    walk_folder(root, max_depth, [&](const WalkEntry& e) {
        seen.push_back(e.relative + (e.own_kind == FileKind::Folder ? "/" : "") + "@" +
                       std::to_string(e.depth));
        return true;
    });
    return seen;
}

TEST(WalkFolder, GoesDepthFirstWithAFolderBeforeItsContentsAndStopsAtTheDepth) {
    TempFolder temp;
    temp.write("a/b/c/d.txt", "d");
    temp.write("e.txt", "e");
    auto all = walked(temp.path(), 0);
    // The system lists a folder in an order of its own, so the entries are sorted before comparing
    // them with a fixed list.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<std::string>{"a/@1", "a/b/@2", "a/b/c/@3", "a/b/c/d.txt@4", "e.txt@1"}));
    // Order: every folder comes before what it holds, and what it holds right after it.
    auto ordered = walked(temp.path(), 0);
    auto at = [&](std::string_view s) {
        return std::find(ordered.begin(), ordered.end(), s) - ordered.begin();
    };
    // "a" holds only "b", and "c" only "d.txt", so each must follow its folder directly, whatever
    // order the system lists in.
    EXPECT_EQ(at("a/b/@2"), at("a/@1") + 1);
    EXPECT_EQ(at("a/b/c/d.txt@4"), at("a/b/c/@3") + 1);

    auto shallow = walked(temp.path(), 2);
    std::sort(shallow.begin(), shallow.end());
    EXPECT_EQ(shallow, (std::vector<std::string>{"a/@1", "a/b/@2", "e.txt@1"}));

    int visits = 0;
    // The first visit gives 1 < 2 and goes on, the second gives 2 < 2 and ends the walk; the tree
    // has five entries, so a walk ignoring the result would count 5.
    walk_folder(temp.path(), 0, [&](const WalkEntry&) { return ++visits < 2; });
    EXPECT_EQ(visits, 2);
    EXPECT_TRUE(walked(temp / "missing", 0).empty());
}

TEST(RemoveTree, RemovesEverythingButNeverThroughALink) {
    TempFolder temp;
    std::string outside = temp.write("outside/keep.txt", "keep");
    temp.write("tree/a/b/c.txt", "c");
    temp.write("tree/d.txt", "d");
    // The result is kept rather than asserted: without a link the removal of plain files and
    // folders is still checked, and the skip comes only after that.
    bool linked = make_folder_link(temp / "outside", temp / "tree/a/link");
    ASSERT_TRUE(remove_tree(temp / "tree"));
    EXPECT_EQ(file_kind(temp / "tree"), FileKind::Missing);
    EXPECT_EQ(read_file(outside).value_or(""), "keep");
    EXPECT_TRUE(remove_tree(temp / "tree"));  // nothing there: nothing to do

    if (!linked) GTEST_SKIP() << "this system makes no folder links here";
    // Here the link is the path given to remove_tree, which takes the branch before the walk
    // instead of the callback inside it.
    ASSERT_TRUE(make_folder_link(temp / "outside", temp / "only-link"));
    ASSERT_TRUE(remove_tree(temp / "only-link"));
    EXPECT_EQ(own_file_kind(temp / "only-link"), FileKind::Missing);
    EXPECT_EQ(read_file(outside).value_or(""), "keep");
}

TEST(FolderFacts, FreeSpace) {
    TempFolder temp;
    temp.make_folder("a/b");
    auto space = free_space(temp.path());
    ASSERT_TRUE(space) << space.error().text;
    EXPECT_GT(*space, 0u);
    EXPECT_FALSE(free_space(temp / "missing"));
}

}  // namespace
}  // namespace vd::platform
