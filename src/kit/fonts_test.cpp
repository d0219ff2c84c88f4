#include "kit/fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "kit/context_memory.h"
#include "kit/font_check.h"
#include "kit/font_files.h"
#include "kit/test_fonts/colour_layers.h"
#include "platform/fake/temp_folder.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "support/test_gui.h"

#include <imgui_internal.h>
#include "kit/theme.h"

namespace vd::kit {
namespace {

PaletteColours with_background(Rgb bg) {
    PaletteColours p = palette_by_name("Terminal");
    p.slots[0] = bg;
    return p;
}

TEST(ToolkitStyle, LightBaseOnlyForLightBackgrounds) {
    for (const Palette& p : palette_presets()) {
        EXPECT_EQ(toolkit_style(p.colours, Corners::Soft).dark, p.name != "Paper") << p.name;
    }
    EXPECT_TRUE(toolkit_style(with_background({128, 128, 128}), Corners::Soft).dark);
    EXPECT_FALSE(toolkit_style(with_background({128, 128, 129}), Corners::Soft).dark);
}

TEST(ToolkitStyle, ColoursAndCornersComeFromThePalette) {
    const ToolkitStyle terminal = toolkit_style(palette_by_name("Terminal"), Corners::Soft);
    EXPECT_EQ(terminal.colour(ImGuiCol_TextSelectedBg), (Colour{0x00, 0x3F, 0x59, 89}));
    EXPECT_EQ(terminal.colour(ImGuiCol_Text), rgb(0xDCDCE6));
    EXPECT_EQ(terminal.colour(ImGuiCol_WindowBg), rgb(0x0A0A0F));
    EXPECT_EQ(terminal.colour(ImGuiCol_PopupBg), rgb(0x18181D));
    EXPECT_EQ(terminal.colour(ImGuiCol_Border), rgb(0x3C465A));

    const struct {
        Corners corners;
        float radius;
    } cases[] = {{Corners::Square, 0}, {Corners::Soft, 6}, {Corners::Round, 9}};
    for (const auto& c : cases) {
        ImGuiStyle style;
        apply_toolkit_style(style, toolkit_style(palette_by_name("Paper"), c.corners));
        EXPECT_EQ(style.WindowRounding, c.radius);
        EXPECT_EQ(style.FrameRounding, c.radius);
        EXPECT_EQ(style.PopupRounding, c.radius);
        EXPECT_EQ(style.GrabRounding, c.radius);
        EXPECT_EQ(style.ScrollbarRounding, c.radius);
        // Paper's text, straight from the palette.
        EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_Text]),
                  straight_rgba32(rgb(0x1C1E24)));
    }
}

TEST(Fonts, FamiliesFollowTheMonospaceSetting) {
    const FontDefinitions plain = font_definitions(false, false);
    // The monospace face closes every family: it has the replacement character.
    EXPECT_EQ(plain.proportional, (std::vector<std::string>{"inter", "mono"}));
    EXPECT_EQ(plain.monospace, (std::vector<std::string>{"mono"}));
    EXPECT_EQ(plain.display, (std::vector<std::string>{"rajdhani", "inter", "mono"}));

    const FontDefinitions mono = font_definitions(true, true, true);
    EXPECT_EQ(mono.proportional, (std::vector<std::string>{"mono", "inter", "system", "symbols"}));
    EXPECT_EQ(std::count(mono.proportional.begin(), mono.proportional.end(), "mono"), 1);
    EXPECT_EQ(mono.display, (std::vector<std::string>{"rajdhani", "inter", "system", "symbols", "mono"}));
    EXPECT_EQ(mono.monospace, (std::vector<std::string>{"mono", "system", "symbols"}));
}

class FontSetUp : public ::testing::Test {
  protected:
    void SetUp() override { saved_ = current_looks(); }
    void TearDown() override { install_theme(saved_); }
    static const FontRegistry& registry() { return *context_memory().fonts; }
    static void registry_wait() { context_memory().fonts->wait_for_build(); }

    Looks saved_;
    TestGui gui_;
};

TEST_F(FontSetUp, RebuildsOnlyWhenTheFontsChangeAndNeverDuringAFrame) {
    const std::string_view none[] = {"/nonexistent/a.ttf", "/nonexistent/b.ttc"};
    install_theme({"Terminal"});
    EXPECT_TRUE(set_up_fonts(1.0f, none));
    EXPECT_EQ(registry().builds(), 1);
    EXPECT_EQ(std::count(registry().built()->proportional.begin(), registry().built()->proportional.end(),
                         "system"),
              0);

    // A palette or corner change restyles without touching the atlas.
    install_theme({"Paper", false, Corners::Round});
    EXPECT_FALSE(set_up_fonts(1.0f, none));
    EXPECT_EQ(registry().builds(), 1);
    EXPECT_EQ(ImGui::GetStyle().FrameRounding, 9.0f);

    // Asked during a frame: the change waits for the frame to end.
    install_theme({"Paper", true, Corners::Round});
    gui_.frame_at(1.0, [&] { EXPECT_FALSE(set_up_fonts(1.0f, none)); });
    EXPECT_EQ(registry().builds(), 1);
    EXPECT_TRUE(apply_pending_fonts());
    EXPECT_FALSE(apply_pending_fonts());
    EXPECT_EQ(registry().builds(), 2);
    EXPECT_EQ(registry().built()->proportional.front(), "mono");
    gui_.frame_at(2.0, [] {});
}

TEST_F(FontSetUp, TheLaunchersOwnCharactersAreBakedFromTheStart) {
    install_theme({"Terminal"});
    set_up_fonts(1.0f, {});
    (void)take_repaint_request();
    // What the launcher's own texts and the kit's symbols use: nothing to bake again when drawn.
    bake_characters_of(
        "\u00B0 \u00B7 \u00D7 \u00C9\u00DC\u00DF\u00E9\u00FC \u2013 \u2014 \u2026 \u201C\u201D "
        "\u2190\u2193 \u25A1 \u25B2\u25B6\u25BC \u2713 \u20AC");
    EXPECT_FALSE(take_repaint_request());
    EXPECT_EQ(registry().extra_characters(), 0u);
    // Anything else waits until something shows it.
    bake_characters_of("\u0151");
    EXPECT_EQ(take_repaint_request(), 0.0);
}

TEST_F(FontSetUp, CharactersGatheredBakeWhatTheirTextsNeed) {
    install_theme({"Terminal"});
    set_up_fonts(1.0f, {});
    (void)take_repaint_request();
    const std::string_view texts[] = {"plain", "\u03A9mega \u03A9", "\u6F22\u5B57 \u03A9 \U0001F3C1",
                                      "bad \xFF\xC3", ""};
    CharacterGathering gathered;
    for (std::string_view text : texts)
        gathered.add(text);
    EXPECT_EQ(gathered.utf8(), "\u03A9\u6F22\u5B57\U0001F3C1\uFFFD");
    bake_characters_of(gathered.utf8());
    EXPECT_EQ(take_repaint_request(), 0.0);
    for (std::string_view text : texts)
        bake_characters_of(text);
    EXPECT_FALSE(take_repaint_request());
}

TEST(FontCheck, OnlyFontsTheRasteriserOpensAreUsable) {
    const auto inter = inter_regular_font();
    const std::string good(reinterpret_cast<const char*>(inter.data()), inter.size());
    EXPECT_TRUE(usable_font(good));
    EXPECT_FALSE(usable_font(""));
    EXPECT_FALSE(usable_font("this is not a font at all, only text"));
    EXPECT_FALSE(usable_font(good.substr(0, 11)));
    EXPECT_FALSE(usable_font(std::string("ttcf\0\1\0\0\0\0\0\1\xFF\xFF\xFF\xF0", 16)));  // face far outside
}

TEST_F(FontSetUp, FallbackFaceFillsWhatTheBuiltInFacesLack) {
    const std::string_view fallback[] = {"/nonexistent/a.ttf",
                                         "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
    if (!std::filesystem::exists(std::string(fallback[1]))) GTEST_SKIP() << "no DejaVu Sans on this machine";
    install_theme({"Terminal"});
    set_up_fonts(2.0f, fallback);
    EXPECT_EQ(registry().built()->system_path, fallback[1]);

    const FontAt f = font(Family::Proportional, 16.0f);
    EXPECT_EQ(f.font->FontSize, 32.0f);                       // baked for two pixels a point
    EXPECT_NE(f.font->FindGlyphNoFallback(0x25A1), nullptr);  // the "fill the screen" glyph
    float narrow = 0, wide = 0;
    gui_.frame_at(1.0, [&] {
        narrow = text_width_15("iii");
        wide = text_width_15("WWW");
    });
    EXPECT_GT(narrow, 0.0f);
    EXPECT_GT(wide, narrow);
    EXPECT_LT(wide, 60.0f);  // points, not pixels
}

// A family's glyph for `c` at a size, or none.
const ImFontGlyph* glyph(Family family, float size, ImWchar c) {
    return font(family, size).font->FindGlyphNoFallback(c);
}

constexpr std::string_view k_dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST_F(FontSetUp, CharactersTextNeedsAreBakedBeforeTheNextFrame) {
    if (!std::filesystem::exists(std::string(k_dejavu))) GTEST_SKIP() << "no DejaVu Sans on this machine";
    const std::string_view fallback[] = {k_dejavu};
    install_theme({"Terminal"});
    set_up_fonts(1.0f, fallback);
    (void)take_repaint_request();
    // Romanian, Pinyin tones, Greek with its accent, Ukrainian: beyond the launcher's own characters.
    const ImWchar wanted[] = {0x0219, 0x01CE, 0x03CC, 0x0491};
    const std::string names = "\xC8\x99tefan \xC7\x8E \xCF\x8C \xD2\x91";
    gui_.frame_at(1.0, [&] { text_width_15(names); });
    EXPECT_EQ(take_repaint_request(), 0.0);  // the next frame comes at once, with the characters
    EXPECT_EQ(glyph(Family::Proportional, 16, wanted[0]), nullptr);
    EXPECT_TRUE(apply_pending_fonts());
    for (Family family : {Family::Proportional, Family::Monospace, Family::Display}) {
        for (float size : k_baked_sizes) {
            for (ImWchar c : wanted) {
                const ImFontGlyph* g = glyph(family, size, c);
                ASSERT_NE(g, nullptr) << int(family) << " " << size << " U+" << std::hex << c;
                EXPECT_EQ(g->Codepoint, c);  // through the table the sizes share
            }
        }
    }
    // Known now: drawing them again changes nothing.
    gui_.frame_at(2.0, [&] { text_width_15(names); });
    EXPECT_FALSE(take_repaint_request());
    EXPECT_FALSE(apply_pending_fonts());
    EXPECT_EQ(registry().extra_characters(), 4u);
}

TEST_F(FontSetUp, TheFallbackFaceBringsEveryScriptToEveryFamilyAndSize) {
    install_theme({"Terminal"});
    set_up_fonts(1.0f);
    const std::string& face = registry().built()->system_path;
    if (face.find("CJK") == std::string::npos && face.find("Fallback") == std::string::npos)
        GTEST_SKIP() << "no Chinese, Japanese and Korean face on this machine";
    // Chinese, Japanese kana and kanji, Korean.
    bake_characters_of("\xE4\xB8\xAD\xE6\x96\x87 \xE3\x81\xB2\xE3\x82\x89 \xED\x95\x9C");
    EXPECT_TRUE(apply_pending_fonts());
    for (Family family : {Family::Proportional, Family::Monospace, Family::Display}) {
        for (float size : k_baked_sizes) {
            for (ImWchar c : {0x4E2D, 0x6587, 0x3072, 0x3089, 0xD55C})
                EXPECT_NE(glyph(family, size, static_cast<ImWchar>(c)), nullptr)
                    << int(family) << " " << size;
        }
    }
}

TEST_F(FontSetUp, WhatNoFaceHasIsTheReplacementCharacterAndAFlagItsLetters) {
    const std::string_view none[] = {"/nonexistent/a.ttf"};
    install_theme({"Terminal"});
    set_up_fonts(1.0f, none, {}, {});
    bake_characters_of("\U0001F1E9\U0001F1EA \U0001F3C1 \u2139");  // a flag, a chequered flag, "i"
    ASSERT_TRUE(apply_pending_fonts());
    for (Family family : {Family::Proportional, Family::Monospace, Family::Display}) {
        for (float size : k_baked_sizes) {
            const ImFont* f = font(family, size).font;
            EXPECT_EQ(f->FallbackChar, 0xFFFDu) << int(family) << " " << size;
            EXPECT_EQ(f->FindGlyph(0x1F1E9), f->FindGlyph(u'D'));
            EXPECT_EQ(f->FindGlyph(0x1F1EA), f->FindGlyph(u'E'));
            EXPECT_EQ(static_cast<unsigned>(f->FindGlyph(0x1F3C1)->Codepoint), 0xFFFDu);
        }
    }
}

// What a font's tables from character to advance and glyph hold, in bytes.
std::size_t glyph_table_bytes(const ImFont& f) {
    return static_cast<std::size_t>(f.IndexBlocks.Capacity) * sizeof(ImU16) +
           static_cast<std::size_t>(f.Blocks.Capacity) * sizeof(ImFontGlyphBlock);
}

TEST_F(FontSetUp, EveryCharacterMeasuresAsItDrawsAndTheTablesHoldOnlyWhereGlyphsAre) {
    const std::string_view none[] = {"/nonexistent/a.ttf"};
    install_theme({"Terminal"});
    set_up_fonts(1.0f, none, {}, {});
    // The flag's letters, drawn as plain letters, take the tables past U+1F1E6; the car has no glyph.
    const std::string text = "A\tW\u00e9\u2013\U0001F1E9\U0001F1EA\U0001F697\u4E2D!";
    bake_characters_of(text);
    ASSERT_TRUE(apply_pending_fonts());
    for (Family family : {Family::Proportional, Family::Monospace, Family::Display}) {
        for (float size : k_baked_sizes) {
            const ImFont* f = font(family, size).font;
            // Dense, they would hold eight bytes for each character up to the flag's letters: a megabyte.
            EXPECT_LT(glyph_table_bytes(*f), std::size_t{32} << 10) << int(family) << " " << size;
            unsigned mismatched = 0;
            unsigned first = 0;
            for (unsigned c = 0; c <= IM_UNICODE_CODEPOINT_MAX; ++c) {
                if (f->GetCharAdvance(static_cast<ImWchar>(c)) ==
                    f->FindGlyph(static_cast<ImWchar>(c))->AdvanceX)
                    continue;
                if (mismatched++ == 0) first = c;
            }
            EXPECT_EQ(mismatched, 0u)
                << "first at U+" << std::hex << first << " " << int(family) << " " << size;
            // A line measures as wide as its glyphs' advances, which is how far drawing it moves.
            float drawn = 0.0f;
            for (const char* at = text.data(); at < text.data() + text.size();) {
                unsigned int c = 0;
                at += ImTextCharFromUtf8(&c, at, text.data() + text.size());
                drawn += f->FindGlyph(static_cast<ImWchar>(c))->AdvanceX;
            }
            EXPECT_FLOAT_EQ(
                f->CalcTextSizeA(f->FontSize, FLT_MAX, 0.0f, text.data(), text.data() + text.size()).x,
                drawn);
        }
    }
}

TEST_F(FontSetUp, TheAtlasStaysWithinWhatTheGpuTakes) {
    if (!std::filesystem::exists(std::string(k_dejavu))) GTEST_SKIP() << "no DejaVu Sans on this machine";
    const std::string_view fallback[] = {k_dejavu};
    install_theme({"Terminal"});
    set_up_fonts(1.0f, fallback);
    // Every character of Latin Extended-B and Additional, Greek and Cyrillic.
    std::string many;
    for (unsigned c : {0x0180u, 0x0370u, 0x0400u, 0x1E00u}) {
        for (unsigned end = c + 0x100; c < end; ++c) {
            char utf8[5] = {};
            ImTextCharToUtf8(utf8, c);
            many += utf8;
        }
    }
    bake_characters_of(many);
    ASSERT_TRUE(apply_pending_fonts());
    // Taller than wide: a GPU that takes no more than its width must have it made again.
    const int limit = ImGui::GetIO().Fonts->TexWidth;
    ASSERT_GT(ImGui::GetIO().Fonts->TexHeight, limit);
    EXPECT_NE(glyph(Family::Display, 40, 0x1E00), nullptr);

    set_atlas_limit(limit);
    ASSERT_TRUE(apply_pending_fonts());
    EXPECT_LE(ImGui::GetIO().Fonts->TexHeight, limit);
    EXPECT_NE(glyph(Family::Proportional, 13, 0x1E00), nullptr);  // small text keeps them
    EXPECT_NE(glyph(Family::Display, 40, u'A'), nullptr);
    EXPECT_EQ(glyph(Family::Display, 40, u'A')->Codepoint, u'A');
    set_atlas_limit(k_default_atlas_limit);
}

TEST_F(FontSetUp, FontsAreBakedForTheDesktopScale) {
    install_theme({"Terminal"});
    set_desktop_scale(1.5f);
    set_up_fonts(1.25f, {});
    EXPECT_EQ(font(Family::Proportional, 16).font->FontSize, 30.0f);  // 16 points, x 1.25 x 1.5
    // The window moved to a monitor at 100 %: baked again before the next frame, in points as before.
    set_desktop_scale(1.0f);
    EXPECT_TRUE(apply_pending_fonts());
    EXPECT_EQ(font(Family::Proportional, 16).font->FontSize, 20.0f);
    float width = 0;
    gui_.frame_at(1.0, [&] { width = text_width_15("WWW"); });
    EXPECT_GT(width, 20.0f);
    EXPECT_LT(width, 60.0f);
}

// The first of the machine's colour emoji faces this build can draw, or nothing (a Windows build reads no
// pictures packed as PNG, which Debian's face holds).
std::optional<std::string_view> colour_face() {
    for (std::string_view path : k_colour_emoji_font_files) {
        auto face = ColourEmojiFace::open(std::string(path));
        if (face && face->picture(0x1F3C1, 16.0f)) return path;
    }
    return std::nullopt;
}

ImTextureID texture_id(std::intptr_t id) {
    return reinterpret_cast<ImTextureID>(id);
}

// The colour glyphs' texture: the pixel at (fx, fy) of `glyph`'s picture, each from 0 to 1 across and down.
ImU32 colour_pixel(const ImFontAtlas& atlas, const ImFontGlyph& glyph, float fx, float fy) {
    const AtlasPixels colour = colour_glyph_pixels(atlas);
    const int x =
        static_cast<int>((glyph.U0 + fx * (glyph.U1 - glyph.U0)) * static_cast<float>(colour.width));
    const int y =
        static_cast<int>((glyph.V0 + fy * (glyph.V1 - glyph.V0)) * static_cast<float>(colour.height));
    return reinterpret_cast<const ImU32*>(colour.data)[y * colour.width + x];
}

TEST_F(FontSetUp, EmojiAreDrawnInTheirOwnColoursWhereTheMachineHasAColourFace) {
    const auto face = colour_face();
    if (!face) GTEST_SKIP() << "no colour emoji face, or no FreeType in this build";
    const std::string_view none[] = {"/nonexistent/a.ttf"};
    install_theme({"Terminal"});
    set_up_fonts(1.0f, none, {}, {std::string(*face)});
    bake_characters_of("\U0001F3C1 \u2705 \u2139 \U0001F1E9");  // chequered flag, tick, "i", "D"
    ASSERT_TRUE(apply_pending_fonts());
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    // The atlas stays one coverage byte a pixel; the pictures are in a texture of their own, much smaller.
    ASSERT_NE(atlas.TexPixelsAlpha8, nullptr);
    EXPECT_EQ(atlas.TexPixelsRGBA32, nullptr);
    EXPECT_FALSE(atlas_pixels(atlas).rgba);
    const AtlasPixels colour = colour_glyph_pixels(atlas);
    ASSERT_NE(colour.data, nullptr);
    EXPECT_TRUE(colour.rgba);
    EXPECT_LT(colour.width * colour.height, atlas.TexWidth * atlas.TexHeight / 8);
    EXPECT_EQ(registry().colour_glyphs(), 2u * 3 * k_baked_sizes.size());
    for (Family family : {Family::Proportional, Family::Monospace, Family::Display}) {
        for (float size : k_baked_sizes) {
            const ImFont* f = font(family, size).font;
            const ImFontGlyph* flag = f->FindGlyphNoFallback(0x1F3C1);
            ASSERT_NE(flag, nullptr);
            EXPECT_TRUE(flag->Colored);
            // One picture a size, which every family draws.
            const ImFontGlyph* proportional =
                font(Family::Proportional, size).font->FindGlyphNoFallback(0x1F3C1);
            EXPECT_EQ(std::tuple(flag->U0, flag->V0, flag->U1, flag->V1),
                      std::tuple(proportional->U0, proportional->V0, proportional->U1, proportional->V1));
            // As tall as the text about it, standing on its line.
            EXPECT_GT(flag->Y1 - flag->Y0, 0.7f * f->FontSize) << size;
            EXPECT_LE(flag->Y1 - flag->Y0, f->FontSize) << size;
            EXPECT_GE(flag->Y0, -1.0f);
            EXPECT_LE(flag->Y1, f->FontSize + 1.0f);
            EXPECT_GT(flag->AdvanceX, flag->X1 - flag->X0);
            // Signs and flag letters stay text, drawn in the text's colour.
            EXPECT_FALSE(f->FindGlyph(0x2139)->Colored);
            EXPECT_EQ(f->FindGlyph(0x1F1E9), f->FindGlyph(u'D'));
        }
    }
    // The tick's pixels carry its own colours, not the white the text colour tints.
    const ImFontGlyph* tick = font(Family::Proportional, 40).font->FindGlyphNoFallback(0x2705);
    ASSERT_NE(tick, nullptr);
    int coloured = 0;
    constexpr int steps = 20;
    for (int y = 0; y < steps; ++y) {
        for (int x = 0; x < steps; ++x) {
            const ImU32 px = colour_pixel(atlas, *tick, (x + 0.5f) / steps, (y + 0.5f) / steps);
            const unsigned r = px & 0xFF, g = (px >> 8) & 0xFF, b = (px >> 16) & 0xFF;
            if ((px >> 24) > 128 && g > r + 40 && g > b + 40) ++coloured;  // the tick's green box
        }
    }
    EXPECT_GT(coloured, steps * steps / 4);

    // Once the window has both on the GPU, the memory copies go.
    let_go_of_font_pixels(atlas);
    EXPECT_EQ(atlas_pixels(atlas).data, nullptr);
    EXPECT_EQ(colour_glyph_pixels(atlas).data, nullptr);

    // Without the colour face the same emoji are not coloured.
    set_up_fonts(1.0f, none, {}, {});
    apply_pending_fonts();
    EXPECT_EQ(registry().colour_glyphs(), 0u);
    EXPECT_EQ(static_cast<unsigned>(font(Family::Proportional, 16).font->FindGlyph(0x1F3C1)->Codepoint),
              0xFFFDu);
}

TEST_F(FontSetUp, ManyEmojiShareATextureTheGpuTakesWithoutOverlapping) {
    const auto face = colour_face();
    if (!face) GTEST_SKIP() << "no colour emoji face, or no FreeType in this build";
    const std::string_view none[] = {"/nonexistent/a.ttf"};
    install_theme({"Terminal"});
    set_atlas_limit(1024);
    set_up_fonts(1.0f, none, {}, {std::string(*face)});
    // More emoji than 1024 pixels square holds at every size: the large sizes go without them.
    std::string many;
    for (char32_t c = 0x1F300; c < 0x1F600; ++c) {
        char utf8[5] = {};
        ImTextCharToUtf8(utf8, static_cast<unsigned>(c));
        many += utf8;
    }
    bake_characters_of(many);
    ASSERT_TRUE(apply_pending_fonts());
    const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    const AtlasPixels colour = colour_glyph_pixels(atlas);
    ASSERT_NE(colour.data, nullptr);
    EXPECT_LE(colour.width, 1024);
    EXPECT_LE(colour.height, 1024);
    EXPECT_LE(atlas.TexHeight, 1024);
    EXPECT_TRUE(glyph(Family::Proportional, 13, 0x1F3C1)->Colored);
    EXPECT_FALSE(glyph(Family::Proportional, 40, 0x1F3C1) &&
                 glyph(Family::Proportional, 40, 0x1F3C1)->Colored);

    // Each picture in a place of its own, a pixel apart from the next.
    struct Place {
        int x0, y0, x1, y1;
        auto operator<=>(const Place&) const = default;
    };
    std::vector<Place> places;
    for (Family family : {Family::Proportional, Family::Monospace, Family::Display}) {
        for (float size : k_baked_sizes) {
            for (const ImFontGlyph& g : font(family, size).font->Glyphs) {
                if (!g.Colored) continue;
                places.push_back({static_cast<int>(std::lround(g.U0 * colour.width)),
                                  static_cast<int>(std::lround(g.V0 * colour.height)),
                                  static_cast<int>(std::lround(g.U1 * colour.width)),
                                  static_cast<int>(std::lround(g.V1 * colour.height))});
            }
        }
    }
    std::ranges::sort(places);
    places.erase(std::ranges::unique(places).begin(), places.end());
    EXPECT_EQ(places.size(), registry().colour_glyphs() / 3);  // the families share them
    for (std::size_t i = 0; i < places.size(); ++i) {
        for (std::size_t j = i + 1; j < places.size(); ++j) {
            const Place& a = places[i];
            const Place& b = places[j];
            EXPECT_TRUE(a.x1 < b.x0 || b.x1 < a.x0 || a.y1 < b.y0 || b.y1 < a.y0) << i << " " << j;
        }
    }
    set_atlas_limit(k_default_atlas_limit);
}

TEST_F(FontSetUp, TheColourFaceInTheWindowsFontsFolderDrawsEmojiAtEverySize) {
    // A Windows folder puts its face first and hides none of the others (a WINDIR set on Linux).
    const std::vector<std::string> files = colour_emoji_font_files("/w");
    ASSERT_EQ(files.size(), k_colour_emoji_font_files.size() + 1);
    EXPECT_EQ(files.front(), platform::join(platform::join("/w", "Fonts"), "seguiemj.ttf"));
    EXPECT_EQ(files.back(), k_colour_emoji_font_files.back());

    if (!colour_emoji_supported()) GTEST_SKIP() << "no FreeType in this build";
    const platform::TempFolder windows;
    windows.write("Fonts/seguiemj.ttf",
                  {reinterpret_cast<const char*>(colour_layers_font().data()), colour_layers_font().size()});
    const std::string_view none[] = {"/nonexistent/a.ttf"};
    install_theme({"Terminal"});
    set_up_fonts(1.5f, none, {}, colour_emoji_font_files(windows.path()));
    bake_characters_of("\U0001F3C1");
    ASSERT_TRUE(apply_pending_fonts());
    EXPECT_EQ(registry().colour_glyphs(), 3 * k_baked_sizes.size());
    const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    EXPECT_EQ(atlas.TexPixelsRGBA32, nullptr);
    ASSERT_NE(colour_glyph_pixels(atlas).data, nullptr);
    for (float size : k_baked_sizes) {
        const ImFont* f = font(Family::Display, size).font;
        const ImFontGlyph* flag = f->FindGlyphNoFallback(0x1F3C1);
        ASSERT_NE(flag, nullptr) << size;
        EXPECT_TRUE(flag->Colored);
        // The square is 0.8 of the emoji's em, which is the text's.
        EXPECT_NEAR(flag->X1 - flag->X0, 0.8f * 0.82f * f->FontSize, 1.5f) << size;
        EXPECT_LE(flag->Y1, f->FontSize + 1.0f);
        // Where its UVs point in the colour glyphs' texture, straight RGBA: the lower left quarter red, the
        // upper right green.
        EXPECT_EQ(colour_pixel(atlas, *flag, 0.25f, 0.75f), 0xFF0000FFu) << size;
        EXPECT_EQ(colour_pixel(atlas, *flag, 0.75f, 0.25f), 0xFF00FF00u) << size;
    }
}

// One quad of drawn text: the texture it is drawn from, its corners, their UVs and its colour.
struct Quad {
    ImTextureID texture{};
    ImVec2 p0, p1, uv0, uv1;
    ImU32 col = 0;
    auto key() const { return std::tuple(p0.y, p0.x, p1.x, p1.y, uv0.x, uv0.y, uv1.x, uv1.y, col); }
};

// What one line of text draws, into a draw list of its own whose texture is the atlas's.
struct DrawnText {
    std::vector<Quad> quads;                                 // in the order drawn
    std::vector<std::pair<ImTextureID, unsigned>> commands;  // texture and elements of each command drawing
    ImTextureID texture_after{};                             // the list's texture once the text is drawn
    std::vector<ImDrawVert> vertices;
    std::vector<ImDrawIdx> indices;
};

template <class Render>
DrawnText draw_into_list(Render render) {
    const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    ImDrawList list(ImGui::GetDrawListSharedData());
    list._ResetForNewFrame();
    list.PushClipRect({0, 0}, {800, 600});
    list.PushTextureID(atlas.TexID);
    render(list);
    DrawnText out;
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
        if (cmd.ElemCount == 0) continue;
        out.commands.emplace_back(cmd.TextureId, cmd.ElemCount);
        for (unsigned i = cmd.IdxOffset; i < cmd.IdxOffset + cmd.ElemCount; i += 6) {
            const ImDrawVert& a = list.VtxBuffer[cmd.VtxOffset + list.IdxBuffer[i]];
            const ImDrawVert& c = list.VtxBuffer[cmd.VtxOffset + list.IdxBuffer[i + 2]];
            out.quads.push_back({cmd.TextureId, a.pos, c.pos, a.uv, c.uv, a.col});
        }
    }
    out.texture_after = list._CmdHeader.TextureId;
    out.vertices.assign(list.VtxBuffer.begin(), list.VtxBuffer.end());
    out.indices.assign(list.IdxBuffer.begin(), list.IdxBuffer.end());
    return out;
}

TEST_F(FontSetUp, ColourGlyphsAreDrawnFromTheirOwnTextureWhereTheTextPutsThem) {
    if (!colour_emoji_supported()) GTEST_SKIP() << "no FreeType in this build";
    const platform::TempFolder folder;
    const std::string face = folder.write(
        "layers.ttf",
        {reinterpret_cast<const char*>(colour_layers_font().data()), colour_layers_font().size()});
    const std::string_view none[] = {"/nonexistent/a.ttf"};
    install_theme({"Terminal"});
    set_up_fonts(1.0f, none, {}, {face});
    bake_characters_of("\U0001F3C1");
    ASSERT_TRUE(apply_pending_fonts());
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    atlas.SetTexID(texture_id(1));
    const ImFont& f = *font(Family::Proportional, 16).font;
    const ImFontGlyph& flag = *f.FindGlyphNoFallback(0x1F3C1);
    ASSERT_TRUE(flag.Colored);
    const ImU32 text = IM_COL32(200, 100, 50, 128);
    // A picture keeps its colours, and takes the text's alpha.
    const ImU32 untinted = text | ~IM_COL32_A_MASK;
    const ImVec2 at{10.3f, 20.7f};  // drawn from whole pixels
    const float a = f.GetCharAdvance('A');
    const ImVec4 all{0, 0, 800, 600};
    const float mid_flag = at.x + a + (flag.X0 + flag.X1) / 2;

    const struct {
        const char* what;
        const char* utf8;
        float wrap;
        ImVec4 clip;
        bool fine_clip;
        int pictures;
        int line;  // of the last picture
    } cases[] = {
        {"letters about an emoji", "A\U0001F3C1B", 0, all, false, 1, 0},
        {"no emoji", "AB C", 0, all, false, 0, 0},
        {"an emoji on each of two lines", "\U0001F3C1A\nB\U0001F3C1", 0, all, false, 2, 1},
        {"an emoji wrapped to the next line", "AAAA \U0001F3C1 BB", 5 * a, all, false, 1, 1},
        {"an emoji cut by the clip", "A\U0001F3C1B", 0, {0, 0, mid_flag, 600}, true, 1, 0},
        {"an emoji past the clip", "AA\U0001F3C1", 0, {0, 0, at.x + 2 * a, 600}, false, 0, 0},
    };
    DrawnText plain;
    gui_.frame_at(1.0, [&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            const auto draw = [&](ImTextureID colour) {
                atlas.ColoredTexID = colour;
                return draw_into_list([&](ImDrawList& list) {
                    f.RenderText(&list, f.FontSize, at, text, c.clip, c.utf8, nullptr, c.wrap, c.fine_clip);
                });
            };
            // Drawn from the atlas as a text without a colour texture has it: where every glyph goes.
            const DrawnText from_atlas = draw(ImTextureID{});
            const DrawnText drawn = draw(texture_id(2));
            EXPECT_EQ(drawn.texture_after, texture_id(1));
            if (c.pictures == 0) {
                // Exactly what the text drew without a colour texture.
                EXPECT_EQ(drawn.commands, from_atlas.commands);
                EXPECT_EQ(drawn.indices, from_atlas.indices);
                ASSERT_EQ(drawn.vertices.size(), from_atlas.vertices.size());
                EXPECT_EQ(std::memcmp(drawn.vertices.data(), from_atlas.vertices.data(),
                                      drawn.vertices.size() * sizeof(ImDrawVert)),
                          0);
                continue;
            }
            // The same quads, the pictures' from the colour texture, after the letters'.
            std::vector<Quad> expected = from_atlas.quads;
            for (Quad& q : expected)
                q.texture = q.col == untinted ? texture_id(2) : texture_id(1);
            std::vector<Quad> got = drawn.quads;
            const auto by_place = [](const Quad& p, const Quad& q) { return p.key() < q.key(); };
            std::ranges::sort(expected, by_place);
            std::ranges::sort(got, by_place);
            ASSERT_EQ(got.size(), expected.size());
            for (std::size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].key(), expected[i].key()) << i;
                EXPECT_EQ(got[i].texture, expected[i].texture) << i;
            }
            EXPECT_EQ(std::ranges::count(drawn.quads, texture_id(2), &Quad::texture), c.pictures);
            EXPECT_EQ(drawn.commands.back(), std::pair(texture_id(2), 6u * c.pictures));
            const float top = drawn.quads.back().p0.y - std::trunc(at.y);
            EXPECT_GE(top, c.line * f.FontSize);
            EXPECT_LT(top, (c.line + 1) * f.FontSize);
        }

        // The first case, in place: the picture after the A's advance, on the line, with its own UVs.
        atlas.ColoredTexID = texture_id(2);
        plain = draw_into_list([&](ImDrawList& list) {
            f.RenderText(&list, f.FontSize, at, text, all, "A\U0001F3C1B", nullptr, 0, false);
            f.RenderChar(&list, f.FontSize, {100, 50}, text, 0x1F3C1);
            f.RenderChar(&list, f.FontSize, {200, 50}, text, 'C');
        });
    });
    ASSERT_EQ(plain.commands.size(), 3u);
    EXPECT_EQ(plain.commands[0], std::pair(texture_id(1), 12u));  // A, B
    EXPECT_EQ(plain.commands[1], std::pair(texture_id(2), 12u));  // the line's picture, then the char's
    EXPECT_EQ(plain.commands[2], std::pair(texture_id(1), 6u));   // C, back on the atlas
    const Quad& picture = plain.quads[2];
    EXPECT_EQ(picture.p0.x, std::trunc(at.x) + a + flag.X0);
    EXPECT_EQ(picture.p0.y, std::trunc(at.y) + flag.Y0);
    EXPECT_EQ(picture.p1.x - picture.p0.x, flag.X1 - flag.X0);
    EXPECT_EQ(std::tuple(picture.uv0.x, picture.uv0.y, picture.uv1.x, picture.uv1.y),
              std::tuple(flag.U0, flag.V0, flag.U1, flag.V1));
    EXPECT_EQ(picture.col, untinted);
    EXPECT_EQ(plain.quads[3].p0.x, 100 + flag.X0);
}

TEST_F(FontSetUp, ABuildBesideLeavesTheAtlasInUseDrawingUntilItIsSwappedIn) {
    if (!std::filesystem::exists(std::string(k_dejavu))) GTEST_SKIP() << "no DejaVu Sans on this machine";
    const std::string_view fallback[] = {k_dejavu};
    install_theme({"Terminal"});
    build_fonts_beside(true);
    // Nothing to draw with yet: the first atlas is built at once.
    EXPECT_TRUE(set_up_fonts(1.0f, fallback, {}, {}));
    ImFontAtlas* const first = ImGui::GetIO().Fonts;

    // New characters, then a zoom change while their build runs.
    bake_characters_of("\xC8\x99");  // s with a comma below
    (void)take_repaint_request();
    EXPECT_FALSE(apply_pending_fonts());
    EXPECT_TRUE(registry().building());
    EXPECT_TRUE(take_repaint_request()) << "a frame comes to look for the finished build";
    gui_.frame_at(1.0, [&] {
        EXPECT_FALSE(set_up_fonts(1.25f, fallback, {}, {}));
        EXPECT_GT(text_width_15("Stefan"), 0.0f);  // the atlas in use draws meanwhile
    });
    EXPECT_EQ(ImGui::GetIO().Fonts, first);
    EXPECT_EQ(registry().builds(), 1);

    // The finished build is swapped in, and the zoom's starts at once.
    registry_wait();
    EXPECT_TRUE(apply_pending_fonts());
    EXPECT_NE(ImGui::GetIO().Fonts, first);
    EXPECT_NE(glyph(Family::Proportional, 16, 0x0219), nullptr);
    EXPECT_TRUE(registry().building());
    registry_wait();
    EXPECT_TRUE(apply_pending_fonts());
    EXPECT_FALSE(registry().building());
    EXPECT_EQ(registry().builds(), 3);
    EXPECT_EQ(registry().built()->zoom, 1.25f);
    EXPECT_NE(glyph(Family::Proportional, 16, 0x0219), nullptr);
    gui_.frame_at(2.0, [&] { EXPECT_GT(text_width_15("\xC8\x99tefan"), 0.0f); });
    build_fonts_beside(false);
}

TEST_F(FontSetUp, AnAtlasBuiltBesideWaitsForTheWindowToUploadIt) {
    install_theme({"Terminal"});
    build_fonts_beside(true);
    upload_fonts_in_steps(true);
    set_up_fonts(1.0f, {}, {}, {});
    ImFontAtlas* const first = ImGui::GetIO().Fonts;
    set_up_fonts(1.25f, {}, {}, {});
    registry_wait();
    (void)take_repaint_request();
    // Finished, it waits with its pixels for the window, and asks for the frames that upload them.
    EXPECT_FALSE(apply_pending_fonts());
    ImFontAtlas* const waiting = fonts_waiting_for_upload();
    ASSERT_NE(waiting, nullptr);
    // Without colour glyphs its pixels are one coverage byte each, never an RGBA copy.
    const AtlasPixels pixels = atlas_pixels(*waiting);
    EXPECT_NE(pixels.data, nullptr);
    EXPECT_FALSE(pixels.rgba);
    EXPECT_EQ(waiting->TexPixelsRGBA32, nullptr);
    EXPECT_EQ(take_repaint_request(), 0.0);
    EXPECT_EQ(ImGui::GetIO().Fonts, first);
    // No other build starts while it waits; once uploaded it is in use with its texture.
    set_up_fonts(1.5f, {}, {}, {});
    EXPECT_FALSE(registry().building());
    swap_in_uploaded_fonts(texture_id(7), texture_id(8));
    EXPECT_EQ(ImGui::GetIO().Fonts, waiting);
    EXPECT_EQ(waiting->TexID, texture_id(7));  // in use with both its textures at once
    EXPECT_EQ(waiting->ColoredTexID, texture_id(8));
    EXPECT_EQ(fonts_waiting_for_upload(), nullptr);
    EXPECT_EQ(registry().built()->zoom, 1.25f);
    EXPECT_FALSE(apply_pending_fonts());
    EXPECT_TRUE(registry().building());  // the next size's build
    registry_wait();
    upload_fonts_in_steps(false);
    build_fonts_beside(false);
    EXPECT_TRUE(apply_pending_fonts());
    EXPECT_EQ(registry().built()->zoom, 1.5f);
}

TEST_F(FontSetUp, TheSystemFaceIsMappedOnceForEveryBuildAndLetGoWhenWrittenInPlace) {
    if (!std::filesystem::exists(std::string(k_dejavu))) GTEST_SKIP() << "no DejaVu Sans on this machine";
    const platform::TempFolder temp;
    const std::string face = platform::read_file(k_dejavu).value();
    const std::string replaced = temp.write("replaced.ttf", face);
    const std::string written = temp.write("written.ttf", face);
    install_theme({"Terminal"});

    // Replaced by a rename with noise of the same size, as a package update replaces it (Windows refuses
    // while the file is mapped): later builds (a zoom change, new characters) still have the face mapped.
    const std::string_view first[] = {replaced};
    set_up_fonts(1.0f, first, {}, {});
    ASSERT_EQ(registry().built()->system_path, replaced);
    (void)platform::replace_file(replaced, std::string(face.size(), 'x'));
    set_up_fonts(1.5f, first, {}, {});
    bake_characters_of("\u2D00");  // a Georgian letter of the church script, which the built-in faces lack
    apply_pending_fonts();
    EXPECT_EQ(registry().built()->zoom, 1.5f);
    EXPECT_EQ(registry().built()->system_path, replaced);
    EXPECT_NE(glyph(Family::Proportional, 16, 0x2D00), nullptr);

    // Shortened in place (where the system lets it be while mapped): the next build goes without it
    // instead of reading past the file's end, and the file, no face any more, is not taken again.
    const std::string_view second[] = {written};
    set_up_fonts(1.0f, second, {}, {});
    ASSERT_EQ(registry().built()->system_path, written);
    const bool shortened = platform::write_file(written, std::string(100, 'x')).has_value();
    bake_characters_of("\u2D01");  // the next letter
    apply_pending_fonts();
    EXPECT_EQ(glyph(Family::Proportional, 16, 0x2D01) == nullptr, shortened);
    set_up_fonts(1.0f, second, {}, {});
    apply_pending_fonts();
    EXPECT_EQ(registry().built()->system_path, shortened ? "" : written);
}

}  // namespace
}  // namespace vd::kit
