/*
 * Checks that the embedded Inter and Rajdhani faces are complete, by their header bytes, by baking
 * each in a throwaway atlas, and by their exact sizes.
 */
#include "kit/font_files.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <span>

namespace {

// The toolkit's rasteriser reads only TrueType outlines: the file must be one, whole, and bake.
void expect_bakes(std::span<const unsigned char> bytes) {
    // An assertion, so the header bytes are not read from an empty span.
    ASSERT_GT(bytes.size(), 100'000u);
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0x01);
    EXPECT_EQ(bytes[2], 0x00);
    EXPECT_EQ(bytes[3], 0x00);

    ImFontAtlas atlas;
    ImFontConfig config;
    // The atlas then works on a copy, and its destructor does not free the program's read-only
    // bytes.
    config.FontDataOwnedByAtlas = false;
    ImFont* font = atlas.AddFontFromMemoryTTF(const_cast<unsigned char*>(bytes.data()),
                                              static_cast<int>(bytes.size()), 18.0f, &config);
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(atlas.Build());
    // The lookup without fallback gives null for a missing letter instead of a substitute glyph.
    const ImFontGlyph* glyph = font->FindGlyphNoFallback(L'A');
    ASSERT_NE(glyph, nullptr);
    EXPECT_GT(glyph->X1 - glyph->X0, 1.0f);
}

TEST(FontFiles, BothFacesAreWholeTrueTypeFilesThatBake) {
    expect_bakes(vd::kit::inter_regular_font());
    expect_bakes(vd::kit::rajdhani_bold_font());
    EXPECT_EQ(vd::kit::inter_regular_font().size(), 342'408u);
    EXPECT_EQ(vd::kit::rajdhani_bold_font().size(), 373'192u);
}

}  // namespace
