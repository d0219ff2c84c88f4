// Every character of the public list's names is drawn as itself, or as the replacement character when
// no face on the machine has it; never as "?".
#include <gtest/gtest.h>

#include <set>

#include "kit/context_memory.h"
#include "kit/fonts.h"
#include "support/lobby_list.h"
#include "support/test_gui.h"

namespace vd {
namespace {

// Gathers the distinct code points of the kept names while asking for their glyphs name by name,
// applies the requests in one go, then looks up every code point in each family and baked size.
TEST(LobbyNames, EveryCharacterOfNineThousandNamesIsBaked) {
    kit::TestGui gui;
    kit::set_up_fonts(1.0f);
    const kit::FontDefinitions* built = kit::context_memory().fonts->built();
    ASSERT_NE(built, nullptr);
    if (built->symbol_faces.empty()) GTEST_SKIP() << "no symbol face on this machine";

    const bench::LobbyList list = bench::make_lobby_list(9000);
    std::set<unsigned> code_points;
    for (const std::string& name : list.kept_names) {
        kit::bake_characters_of(name);
        const char* const end = name.data() + name.size();
        for (const char* at = name.data(); at < end;) {
            unsigned c = 0;
            // The decoder returns the number of bytes it used, so the pointer moves on by a whole
            // character, however many bytes that takes.
            at += ImTextCharFromUtf8(&c, at, end);
            if (c >= 0x20) code_points.insert(c);
        }
    }
    ASSERT_TRUE(kit::apply_pending_fonts());
    // Keeps the glyph checks below from passing on an almost empty set.
    EXPECT_GT(code_points.size(), 90u);
    const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    EXPECT_LE(atlas.TexWidth, kit::k_default_atlas_limit);
    EXPECT_LE(atlas.TexHeight, kit::k_default_atlas_limit);
    for (kit::Family family : {kit::Family::Proportional, kit::Family::Monospace, kit::Family::Display}) {
        for (float size : kit::k_baked_sizes) {
            const ImFont* font = kit::font(family, size).font;
            // FindGlyphNoFallback gives null for a missing character, where the ordinary lookup
            // would hand back the fallback glyph and hide the gap.
            for (unsigned c : code_points)
                EXPECT_NE(font->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr)
                    << "U+" << std::hex << c << " family " << int(family) << " size " << std::dec << size;
        }
    }
}

}  // namespace
}  // namespace vd
