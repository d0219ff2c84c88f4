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
    EXPECT_EQ(drop_heading(1), "DROP IT HERE");
    EXPECT_EQ(drop_heading(3), "DROP ALL 3 HERE");
}

}  // namespace
}  // namespace vd::splash
