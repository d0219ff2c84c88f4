/*
 * Checks the folder paths against a fake system whose known folders each test sets. Expected paths
 * go through the same `join` as the code under test, so the checks hold with either kind of
 * separator.
 */
#include "family/folders.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "platform/paths.h"

#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"

namespace vd::family {
namespace {

using platform::FakeOs;
using platform::KnownFolder;

// A path in this machine's own separators.
std::string path_of(std::string base, std::initializer_list<std::string_view> names) {
    for (std::string_view name : names)
        base = platform::join(base, name);
    return base;
}

// The two bases differ so that a mix-up shows: `data` and `local_data` have the same ending and
// are told apart only by the roaming or local root.
TEST(DataFolder, SitsUnderTheRoamingFolderWhenBothAreKnown) {
    FakeOs os;
    os.set_known_folder(KnownFolder::RoamingData, "/home/p/.config");
    os.set_known_folder(KnownFolder::LocalData, "/home/p/.local/share");
    EXPECT_EQ(data_folder(os), path_of("/home/p/.config", {"Quillon", "Quillon", "config"}));
    auto folders = family_folders(os);
    ASSERT_TRUE(folders);
    EXPECT_EQ(folders->project_path, path_of("Quillon", {"Quillon"}));
    EXPECT_EQ(folders->cache, path_of("/home/p/.local/share", {"Quillon", "Quillon", "cache"}));
    EXPECT_EQ(folders->data, path_of("/home/p/.config", {"Quillon", "Quillon", "data"}));
    EXPECT_EQ(folders->local_data, path_of("/home/p/.local/share", {"Quillon", "Quillon", "data"}));
}

TEST(DataFolder, FallsBackToDataBesideUsWhenEitherKnownFolderIsMissing) {
    for (KnownFolder missing : {KnownFolder::LocalData, KnownFolder::RoamingData}) {
        // A fresh fake for each pass keeps the folder removed in the first pass from also being
        // missing in the second.
        FakeOs os;
        os.set_known_folder(missing, std::nullopt);
        EXPECT_FALSE(family_folders(os));
        EXPECT_EQ(data_folder(os), "./data");
    }
}

TEST(DataFolder, CreatesNothing) {
    platform::TempFolder temp;
    FakeOs os;
    os.set_known_folder(KnownFolder::RoamingData, temp.path());
    os.set_known_folder(KnownFolder::LocalData, temp.path());
    // The paths must be computed before the folder is listed, since a folder created on the way
    // would then show up as an entry. Both roots point at the same empty folder, so one listing
    // covers them.
    EXPECT_EQ(data_folder(os), path_of(temp.path(), {"Quillon", "Quillon", "config"}));
    auto entries = platform::list_folder(temp.path());
    ASSERT_TRUE(entries);
    EXPECT_TRUE(entries->empty());
}

}  // namespace
}  // namespace vd::family
