#include "update/install.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/fake/temp_folder.h"
#include "platform/platform.h"

namespace vd::update {
namespace {

TEST(InterruptedUpdate, TheNextStartRemovesWhatTheKillLeftAndKeepsBothBuilds) {
    platform::TempFolder temp;
    const std::string launcher = temp.write("velodeck.exe", "the launcher");
    temp.write("velodeck.previous", "the build before");
    temp.write("velodeck.downloading", "half a build");
    temp.write("velodeck.previous.part", "half a copy");
    remove_interrupted_update(launcher);
    const auto entries = platform::list_folder(temp.path());
    ASSERT_TRUE(entries);
    std::vector<std::string> names;
    for (const platform::FolderEntry& e : *entries)
        names.push_back(e.name);
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{"velodeck.exe", "velodeck.previous"}));
    remove_interrupted_update(std::nullopt);
}

}  // namespace
}  // namespace vd::update
