#include "kit/fonts_colour_emoji.h"

#include <gtest/gtest.h>

namespace vd::kit {
namespace {

TEST(ColourEmoji, OnlyTheEmojiThatArePicturesByDefaultTakeColour) {
    const struct {
        char32_t c;
        bool colour;
    } cases[] = {
        {U'0', false},    {U'#', false},    {U'A', false},   {0x2139, false},   // "i" in a box
        {0x24C2, false},  {0x2605, false},  {0x2764, false}, {0x1F1E9, false},  // M, star, heart, "D"
        {0x1F170, false}, {0x2705, true},   {0x2B50, true},  {0x26A1, true},    // "A"; tick, star, bolt
        {0x1F3C1, true},  {0x1F525, true},  {0x1F197, true}, {0x1F916, true},   // flag, fire, OK, robot
        {0x1FAE8, true},  {0x1FB00, false}, {0xFFFD, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(emoji_in_colour(c.c), c.colour) << "U+" << std::hex << static_cast<unsigned>(c.c);
}

TEST(ColourEmoji, ShrinkingAveragesTheAreaAndUndoesThePremultipliedAlpha) {
    // 4 × 2 in BGRA, premultiplied: an opaque red square, then a green one at half its alpha, whose
    // lower right pixel is clear.
    EmojiPicture p;
    p.width = 4;
    p.height = 2;
    const unsigned char red[4] = {0, 0, 255, 255};
    const unsigned char half_green[4] = {0, 128, 0, 128};
    const unsigned char clear[4] = {0, 0, 0, 0};
    for (const unsigned char* px : {red, red, half_green, half_green, red, red, half_green, clear})
        p.bgra.insert(p.bgra.end(), px, px + 4);

    const std::vector<std::uint32_t> out = shrink_picture(p, 2, 1);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], 0xFF0000FFu);  // IM_COL32: red in the lowest byte, alpha in the highest
    // Three half-green pixels and a clear one: alpha 96 of 255, the colour still full green.
    EXPECT_EQ(out[1], (96u << 24) | (255u << 8));

    // Never larger than the picture, never empty, and a picture without pixels gives clear ones.
    EXPECT_EQ(shrink_picture(p, 9, 9).size(), 8u);
    EXPECT_EQ(shrink_picture(EmojiPicture{}, 3, 2), std::vector<std::uint32_t>(1, 0u));
}

}  // namespace
}  // namespace vd::kit
