#include "kit/colour.h"

#include <gtest/gtest.h>

namespace vd::kit {
namespace {

TEST(Colour, ScalingPremultipliesEveryChannel) {
    // The selection fill of the default palette: accent 00B4FF at 0.35.
    EXPECT_EQ(scaled(rgb(0x00B4FF), 0.35f), (Colour{0x00, 0x3F, 0x59, 89}));
    // The quiet star outline: text DCDCE6 at 0.55.
    EXPECT_EQ(scaled(rgb(0xDCDCE6), 0.55f), (Colour{0x79, 0x79, 0x7F, 140}));
    EXPECT_EQ(scaled(rgb(0x123456), 0.0f), k_transparent);
    EXPECT_EQ(scaled(rgb(0x123456), 1.0f), rgb(0x123456));
    EXPECT_EQ(scaled(rgb(0xFFFFFF), 2.0f), k_white);  // clamped
    EXPECT_EQ(scaled(rgb(0xFFFFFF), -1.0f), k_transparent);
}

TEST(Colour, BlendMixesAllFourChannels) {
    EXPECT_EQ(blend(k_black, k_white, 0.5f), (Colour{128, 128, 128, 255}));
    EXPECT_EQ(blend(rgb(0x3C465A), rgb(0x00B4FF), 0.0f), rgb(0x3C465A));
    EXPECT_EQ(blend(rgb(0x3C465A), rgb(0x00B4FF), 1.0f), rgb(0x00B4FF));
    EXPECT_EQ(blend(k_transparent, k_white, 0.25f), (Colour{64, 64, 64, 64}));
}

TEST(Colour, StraightFormUndoesThePremultiplication) {
    EXPECT_EQ(straight_rgba32(rgb(0x0A0B0C)), 0xFF0C0B0Au);
    // Half-faded white is white at half alpha for a straight-alpha blender.
    EXPECT_EQ(straight_rgba32(scaled(k_white, 0.5f)), 0x80FFFFFFu);
    EXPECT_EQ(straight_rgba32(k_transparent), 0u);
}

}  // namespace
}  // namespace vd::kit
