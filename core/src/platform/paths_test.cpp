/*
 * Checks the path routines mostly through tables of inputs and wanted results, one row for each
 * rule. The Windows tables run on every host because those routines are plain text work, while the
 * host test is left out on Windows, where the same names follow other rules. The replacement-name
 * test runs on both, so it avoids spelling out a separator.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <optional>
#include <tuple>
#include <vector>

namespace vd::platform {
namespace {

TEST(WindowsPaths, Join) {
    // The added separator is a backslash even when the base is written with slashes ("c:/x"),
    // while one already there is left as it is.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"C:\\Games", "Steam", "C:\\Games\\Steam"},
        {"C:\\", "Steam", "C:\\Steam"},
        {"D:/SteamLibrary/", "steamapps", "D:/SteamLibrary/steamapps"},
        {"c:/x", "y", "c:/x\\y"},
        {"", "assettocorsa", "assettocorsa"},
        {"C:", "Steam", "C:\\Steam"},
    };
    // The row is printed on failure, as all rows share one assertion.
    for (const auto& [base, name, want] : cases)
        EXPECT_EQ(windows_join(base, name), want) << base << " + " << name;
}

TEST(WindowsPaths, Equality) {
    // The unequal rows matter as much as the equal ones: ".." is not resolved, "C:Steam" is not
    // rooted, and only the drive letter ignores case, not a server name. "" equals "." because
    // both come down to no prefix, no root and no names.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"C:\\Steam", "C:/Steam", true},
        {"C:\\Steam", "c:\\Steam", true},
        {"C:\\Steam\\", "C:\\Steam", true},
        {"C:\\\\Steam\\.\\steamapps", "C:\\Steam\\steamapps", true},
        {"C:\\Steam", "C:\\steam", false},
        {"C:\\Steam", "D:\\Steam", false},
        {"C:\\Steam", "\\Steam", false},
        {"C:Steam", "C:\\Steam", false},
        {"Steam", "\\Steam", false},
        {"a\\..\\b", "b", false},
        {"\\\\server\\share\\x", "//server/share/x", true},
        {"\\\\server\\share\\x", "\\\\SERVER\\share\\x", false},
        {"", ".", true},
    };
    for (const auto& [a, b, want] : cases)
        EXPECT_EQ(windows_paths_equal(a, b), want) << a << " vs " << b;
}

TEST(WindowsPaths, SearchPathList) {
    using List = std::vector<std::string>;
    // The row with only an empty pair of quotes shows that quoting nothing still counts as an
    // empty entry and is dropped.
    const std::pair<const char*, List> cases[] = {
        {"C:\\Windows;C:\\Tools", {"C:\\Windows", "C:\\Tools"}},
        {"\"C:\\odd;name\";D:\\bin", {"C:\\odd;name", "D:\\bin"}},
        {"C:\\a\"b\"c;;", {"C:\\abc"}},
        {";\"\";", {}},
        {"", {}},
    };
    for (const auto& [value, want] : cases)
        EXPECT_EQ(windows_split_path_list(value), want) << value;
}

#ifndef _WIN32
// Here a backslash and a ";" are ordinary characters in a name, so "/a\b" is one component and
// "/opt/a;b" one entry.
TEST(HostPaths, JoinEqualityAndParts) {
    EXPECT_EQ(join("/home/p", ".config"), "/home/p/.config");
    EXPECT_EQ(join("/", "tmp"), "/tmp");
    EXPECT_EQ(join("", "data"), "data");
    EXPECT_TRUE(paths_equal("/a//b/./c/", "/a/b/c"));
    EXPECT_FALSE(paths_equal("/a/b", "a/b"));
    EXPECT_FALSE(paths_equal("/a\\b", "/a/b"));
    EXPECT_EQ(file_name("/a/b.txt"), "b.txt");
    EXPECT_EQ(file_name("/a/b/"), "b");
    EXPECT_EQ(parent_folder("/a/b.txt"), "/a");
    EXPECT_EQ(parent_folder("/b.txt"), "/");
    EXPECT_EQ(parent_folder("b.txt"), "");
    EXPECT_EQ(split_path_list("/usr/bin::/opt/a;b:"), (std::vector<std::string>{"/usr/bin", "/opt/a;b"}));
}
#endif

TEST(Paths, ReplacementNamesAndTheirOwners) {
    // Name and folder are checked apart because the separator between them differs by system; the
    // bare name further down has none and is compared whole.
    EXPECT_EQ(file_name(replacement_path(join("data", "config.json"), 42, 7)), ".config.json.new-42-7");
    EXPECT_EQ(parent_folder(replacement_path(join("data", "config.json"), 42, 7)), "data");
    EXPECT_EQ(replacement_path("config.json", 1, 0), ".config.json.new-1-0");
    // The refused rows each break one part of the format: an id that is zero, missing or past 32
    // bits, a missing call number, text after it, another target, or a second leading dot.
    const std::pair<const char*, std::optional<std::uint32_t>> names[] = {
        {".config.json.new-42-7", 42},
        {"config.json.new-42-7", 42},  // the visible form of older builds
        {".config.json.new-4294967295-0", 4294967295u},
        {".config.json.new-4294967296-0", {}},
        {".config.json.new-0-1", {}},
        {".config.json.new-42-", {}},
        {".config.json.new--7", {}},
        {".config.json.new-42-7.bak", {}},
        {".config.json", {}},
        {"config.json", {}},
        {".other.json.new-42-7", {}},
        {"..config.json.new-42-7", {}},
    };
    for (auto [name, owner] : names)
        EXPECT_EQ(replacement_owner(name, "config.json"), owner) << name;
}

}  // namespace
}  // namespace vd::platform
