/*
 * Runs the file functions and MappedFile against real files, each test in a TempFolder of its own.
 * Most results are checked through the same interface: content is read back, and entries are
 * counted to show that nothing was left beside a saved file. Windows is called directly only for
 * states set up from outside, such as a file held open without delete sharing or one marked
 * read-only. ASSERT guards the steps that later lines depend on, and EXPECT lets the rest of a
 * test go on.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "platform/fake/temp_folder.h"
#include "platform/mapped_file.h"
#include "platform/platform.h"
#include "platform/windows/wide.h"

namespace vd::platform {
namespace {

// Covers an existing target, a new one, one held open by another handle and one that is a folder.
TEST(WindowsFiles, ReplaceMovesOverTheOldFileAndLeavesNothingBeside) {
    TempFolder temp;
    const std::string path = temp.write("settings.json", "old");
    ASSERT_TRUE(replace_file(path, "new content"));
    EXPECT_EQ(read_file(path).value(), "new content");
    ASSERT_TRUE(replace_file(temp / "fresh.json", "x"));
    // settings.json and fresh.json; a third entry would be a temporary file left behind.
    EXPECT_EQ(list_folder(temp.path())->size(), 2u);

    // Held open by a program that does not share deletion: the move cannot happen, the old file stays
    // whole and the half-made one goes.
    HANDLE held = CreateFileW(win::widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // Refused only after move_replacing has used up its tries, so this call takes a little longer
    // than the others.
    auto blocked = replace_file(path, "lost");
    // Closed before the checks, because a failing ASSERT leaves the test and the file would stay
    // locked.
    CloseHandle(held);
    ASSERT_FALSE(blocked);
    // The text must name the file being saved and not the temporary one that could not be moved.
    EXPECT_TRUE(blocked.error().text.starts_with(path + ": ")) << blocked.error().text;
    EXPECT_EQ(read_file(path).value(), "new content");
    EXPECT_EQ(list_folder(temp.path())->size(), 2u);

    temp.write("target/keep.txt", "k");
    // A folder cannot be replaced by a file. The count of 3 below is the two files and the folder,
    // again with no temporary file.
    EXPECT_FALSE(replace_file(temp / "target", "x"));
    EXPECT_EQ(list_folder(temp.path())->size(), 3u);
    EXPECT_EQ(read_file(temp / "target/keep.txt").value(), "k");
}

TEST(WindowsFiles, NamesSizesAndKindsComeBackAsUtf8) {
    TempFolder temp;
    // Holds a two-byte and a three-byte UTF-8 character, so a conversion through a narrow code
    // page would show.
    const std::string name = "caf\xC3\xA9 \xE2\x9C\x93.txt";
    temp.write(name, "12345");
    temp.make_folder("sub");
    auto before = std::chrono::system_clock::now();
    auto entries = list_folder(temp.path());
    ASSERT_TRUE(entries) << entries.error().text;
    ASSERT_EQ(entries->size(), 2u);
    // The order of a listing is not promised; sorted, the file comes before "sub".
    std::sort(entries->begin(), entries->end(), [](auto& a, auto& b) { return a.name < b.name; });
    EXPECT_EQ((*entries)[0].name, name);
    EXPECT_EQ((*entries)[0].kind, FileKind::File);
    EXPECT_EQ((*entries)[0].own_kind, FileKind::File);
    EXPECT_FALSE((*entries)[0].is_link);
    EXPECT_EQ((*entries)[0].size, 5u);
    // Checks the step from the 1601 epoch to the 1970 one. The distance is taken without its sign,
    // and five minutes leave room for clocks that differ a little.
    auto age = before.time_since_epoch() - std::chrono::nanoseconds((*entries)[0].modified_ns);
    EXPECT_LT(std::chrono::abs(age), std::chrono::minutes(5));
    EXPECT_EQ((*entries)[1].name, "sub");
    EXPECT_EQ((*entries)[1].kind, FileKind::Folder);

    auto info = file_info(temp / name);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->name, name);
    EXPECT_EQ(info->size, 5u);
    EXPECT_EQ(file_kind(temp / "sub"), FileKind::Folder);
    EXPECT_EQ(own_file_kind(temp / name), FileKind::File);
    EXPECT_EQ(file_kind(temp / "missing"), FileKind::Missing);

    const std::string missing = temp / "missing";
    auto error = list_folder(missing);
    ASSERT_FALSE(error);
    EXPECT_TRUE(error.error().text.starts_with(missing + ": ")) << error.error().text;
    // Listing a file, reading a folder and reading 5 bytes with a limit of 4 must each fail.
    EXPECT_FALSE(list_folder(temp / name));
    EXPECT_FALSE(read_file(temp / "sub"));
    EXPECT_FALSE(read_file(temp / name, 4));
    // The length 3 is given because the literal alone would end at the NUL and name the file "a".
    EXPECT_FALSE(write_file(std::string("a\0b", 3), "x"));
}

TEST(WindowsFiles, PathsLongerThanTheOldLimitWork) {
    TempFolder temp;
    std::string deep = temp.path();
    for (int i = 0; i < 12; ++i)
        deep += "\\a-rather-long-folder-name-" + std::to_string(i);
    // The twelve folder names add 338 characters, which is past the classic MAX_PATH of 260
    // wherever the temporary folder lies.
    ASSERT_GT(deep.size(), 300u);
    ASSERT_TRUE(create_folders(deep));
    const std::string file = deep + "/data.json";
    // The path mixes both separators, and the temporary name and the move must cope with the
    // length too.
    ASSERT_TRUE(replace_file(file, "deep"));
    EXPECT_EQ(read_file(file).value(), "deep");
    EXPECT_EQ(list_folder(deep)->size(), 1u);
    ASSERT_TRUE(remove_file(file));
}

TEST(WindowsFiles, FoldersRenamesCopiesAndRemoval) {
    TempFolder temp;
    ASSERT_TRUE(create_folders(temp / "a/b\\c"));
    // Folders that already exist are a success, so the same call can be repeated.
    ASSERT_TRUE(create_folders(temp / "a/b\\c"));
    EXPECT_EQ(file_kind(temp / "a\\b\\c"), FileKind::Folder);
    temp.write("plain", "");
    // "plain" is a file, so nothing can be created below it.
    EXPECT_FALSE(create_folders(temp / "plain/sub"));

    const std::string from = temp.write("from", "1");
    const std::string to = temp.write("to", "2");
    ASSERT_TRUE(rename_replacing(from, to));
    EXPECT_EQ(read_file(to).value(), "1");
    EXPECT_EQ(file_kind(from), FileKind::Missing);

    // Both paths name one file; the content read next shows that the refusal came before anything
    // was emptied.
    EXPECT_FALSE(copy_file(to, to));
    EXPECT_EQ(read_file(to).value(), "1");
    ASSERT_TRUE(copy_file(to, temp / "copy"));
    EXPECT_EQ(read_file(temp / "copy").value(), "1");

    // A read-only file can be removed, as on Linux.
    ASSERT_TRUE(SetFileAttributesW(win::widen(to).c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(remove_file(to));
    // Removing a file that is not there is an error, which also shows that the first removal
    // worked.
    EXPECT_FALSE(remove_file(to));
}

// While mapped the file can be read but not written; assigning an empty MappedFile over the old
// one lets it go again.
TEST(WindowsFiles, AMappedFileCannotBeWrittenWhileMapped) {
    TempFolder temp;
    const std::string path = temp.write("face.ttf", "the face's bytes");
    auto mapped = MappedFile::open(path, 1024);
    ASSERT_TRUE(mapped) << mapped.error().text;
    EXPECT_EQ(mapped->view(), "the face's bytes");
    // Neither written nor shortened in place while mapped: the bytes stay the file's.
    EXPECT_FALSE(write_file(path, "short"));
    EXPECT_EQ(mapped->view(), "the face's bytes");
    EXPECT_FALSE(mapped->changed());
    EXPECT_EQ(read_file(path).value(), "the face's bytes");  // others may still read it

    temp.write("empty.ttf", "");
    temp.make_folder("folder");
    // Nothing to open, nothing to map and no file at all: each is refused with a text that starts
    // with its path.
    for (const std::string& bad : {temp / "missing.ttf", temp / "empty.ttf", temp / "folder"}) {
        auto refused = MappedFile::open(bad, 1024);
        ASSERT_FALSE(refused) << bad;
        EXPECT_TRUE(refused.error().text.starts_with(bad + ": ")) << refused.error().text;
    }
    // The file has 16 bytes.
    EXPECT_FALSE(MappedFile::open(path, 4));  // larger than the limit
    *mapped = MappedFile();
    EXPECT_TRUE(write_file(path, "short"));  // unmapped, the file is free again
}

}  // namespace
}  // namespace vd::platform
