#include "base/version.h"

#include <gtest/gtest.h>

TEST(Version, MarkerEndsWithSemicolonAndHoldsTheVersion) {
    EXPECT_EQ(vd::app_version_marker(),
              std::string("VELODECK-APP-VERSION=") + std::string(vd::app_version()) + ";");
    EXPECT_FALSE(vd::app_version().empty());
}
