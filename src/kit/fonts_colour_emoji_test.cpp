#include "kit/fonts_colour_emoji.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

#include "kit/font_files.h"
#include "kit/test_fonts/colour_layers.h"
#include "platform/fake/temp_folder.h"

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

std::string_view as_text(std::span<const unsigned char> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

TEST(ColourEmoji, AFaceOfColourLayersIsDrawnAtTheSizeAskedFor) {
    if (!colour_emoji_supported()) GTEST_SKIP() << "no FreeType in this build";
    const platform::TempFolder folder;
    auto face = ColourEmojiFace::open(folder.write("layers.ttf", as_text(colour_layers_font())));
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->scalable());
    EXPECT_TRUE(face->has(0x1F3C1));
    EXPECT_FALSE(face->has(0x2705));
    EXPECT_FALSE(face->picture(0x2705, 16.0f));

    for (float em : {10.0f, 16.4f, 32.8f, 65.6f}) {
        const auto p = face->picture(0x1F3C1, em);
        ASSERT_TRUE(p) << em;
        // The square is 0.8 em: drawn at the em asked for, not shrunk from a picture of a fixed size.
        EXPECT_EQ(p->em, em);
        EXPECT_NEAR(p->width, 0.8f * em, 1.5f) << em;
        EXPECT_NEAR(p->height, 0.8f * em, 1.5f) << em;
        EXPECT_NEAR(p->top, 0.8f * em, 1.5f) << em;
        // BGRA: the lower left quarter red, the upper right green, both opaque.
        const auto pixel = [&](float fx, float fy) {
            const auto at = (static_cast<std::size_t>(fy * p->height) * p->width +
                             static_cast<std::size_t>(fx * p->width)) *
                            4;
            return std::array<unsigned, 4>{p->bgra[at], p->bgra[at + 1], p->bgra[at + 2], p->bgra[at + 3]};
        };
        EXPECT_EQ(pixel(0.25f, 0.75f), (std::array<unsigned, 4>{0, 0, 255, 255})) << em;
        EXPECT_EQ(pixel(0.75f, 0.25f), (std::array<unsigned, 4>{0, 255, 0, 255})) << em;
    }
    // Sizes no emoji is drawn at are refused, not drawn.
    EXPECT_FALSE(face->picture(0x1F3C1, 0.0f));
    EXPECT_FALSE(face->picture(0x1F3C1, 100000.0f));
    EXPECT_FALSE(face->picture(0x1F3C1, NAN));

    // A face without colour is no colour face.
    EXPECT_EQ(ColourEmojiFace::open(folder.write("inter.ttf", as_text(inter_regular_font()))), nullptr);
    EXPECT_EQ(ColourEmojiFace::open(folder / "missing.ttf"), nullptr);
}

}  // namespace
}  // namespace vd::kit
