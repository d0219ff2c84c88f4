#include <gtest/gtest.h>

#include "platform/paths.h"
#include "platform/platform.h"
#include "updater/bridge.h"

namespace vd {
namespace {

// The launcher is built with the bridge library and says so in its file, where the family's programs
// read it without running it.
TEST(LauncherMarkers, TheBuiltLauncherCarriesTheBridgeLibraryVersion) {
    const std::string tests = std::string(platform::parent_folder(platform::real_os().own_executable()));
    const std::string build = std::string(platform::parent_folder(tests));
#ifdef _WIN32
    const std::string launcher = platform::join(platform::join(build, "src"), "velodeck.exe");
#else
    const std::string launcher = platform::join(platform::join(build, "src"), "velodeck");
#endif
    ASSERT_EQ(platform::file_kind(launcher), platform::FileKind::File) << launcher;
    EXPECT_EQ(updater::bridge_version_at(launcher), "0.7.0");
}

}  // namespace
}  // namespace vd
