/*
 * Pins the version text and its marker, so changing the version means updating both literals.
 */
#include "base/version.h"

#include <gtest/gtest.h>

TEST(Version, MarkerEndsWithSemicolonAndHoldsTheVersion) {
    EXPECT_EQ(vd::app_version(), "0.5.5");
    EXPECT_EQ(vd::app_version_marker(), "VELODECK-APP-VERSION=0.5.5;");
}
