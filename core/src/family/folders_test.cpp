#include "family/folders.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"

namespace vd::family {
namespace {

using platform::FakeOs;
using platform::KnownFolder;

TEST(DataFolder, SitsUnderTheRoamingFolderWhenBothAreKnown) {
    FakeOs os;
    os.set_known_folder(KnownFolder::RoamingData, "/home/p/.config");
    os.set_known_folder(KnownFolder::LocalData, "/home/p/.local/share");
    EXPECT_EQ(data_folder(os), "/home/p/.config/Quillon/Quillon/config");
    auto folders = family_folders(os);
    ASSERT_TRUE(folders);
    EXPECT_EQ(folders->project_path, "Quillon/Quillon");
    EXPECT_EQ(folders->cache, "/home/p/.local/share/Quillon/Quillon/cache");
    EXPECT_EQ(folders->data, "/home/p/.config/Quillon/Quillon/data");
    EXPECT_EQ(folders->local_data, "/home/p/.local/share/Quillon/Quillon/data");
}

TEST(DataFolder, FallsBackToDataBesideUsWhenEitherKnownFolderIsMissing) {
    for (KnownFolder missing : {KnownFolder::LocalData, KnownFolder::RoamingData}) {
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
    EXPECT_EQ(data_folder(os), temp / "Quillon/Quillon/config");
    auto entries = platform::list_folder(temp.path());
    ASSERT_TRUE(entries);
    EXPECT_TRUE(entries->empty());
}

}  // namespace
}  // namespace vd::family
