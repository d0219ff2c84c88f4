#include "splash/splash.h"

#include <gtest/gtest.h>

namespace vd::splash {
namespace {

TEST(Splash, StaysWholeThenFadesAndBlinksItsDash) {
    EXPECT_FLOAT_EQ(splash_opacity(0), 1.0f);
    EXPECT_FLOAT_EQ(splash_opacity(1.254), 1.0f);
    EXPECT_NEAR(splash_opacity(1.577), 0.75f, 1e-3);
    EXPECT_NEAR(splash_opacity(1.9), 0.0f, 1e-6);
    EXPECT_TRUE(splash_dash_on(0));
    EXPECT_FALSE(splash_dash_on(0.5));
    EXPECT_TRUE(splash_dash_on(0.9));
    // Frames are wanted at each blink while it is whole, then throughout the fade.
    EXPECT_NEAR(splash_next_change(0.1), 1 / 2.4 - 0.1, 1e-9);
    EXPECT_NEAR(splash_next_change(1.2), 1.25 - 1.2, 1e-9);
    EXPECT_NEAR(splash_next_change(1.252), 1.254 - 1.252, 1e-9);
    EXPECT_EQ(splash_next_change(1.3), 0.0);
    EXPECT_EQ(drop_heading(1), "DROP IT HERE");
    EXPECT_EQ(drop_heading(3), "DROP ALL 3 HERE");
}

}  // namespace
}  // namespace vd::splash
