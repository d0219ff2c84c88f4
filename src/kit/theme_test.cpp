/*
 * Checks the palettes, the theme store and the style rules. Most store tests build their own
 * ThemeStore, so they start from the state before any install. The test of the free functions has
 * to change the process-wide store and puts the earlier looks back afterwards. The last test runs
 * one writer against several readers to show that a theme is never seen half replaced.
 */
#include "kit/theme.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace vd::kit {
namespace {

struct PaletteRow {
    std::string_view name;
    std::array<std::uint32_t, k_slot_count> hex;
};

// The colours are written out again here rather than taken from the code under test, so a changed
// or swapped colour fails. Each row follows the slot order, which begins with background, text and
// accent.
constexpr std::array<PaletteRow, 5> k_expected{{
    {"Terminal", {0x0A0A0F, 0xDCDCE6, 0x00B4FF, 0xFFA500, 0x3C465A, 0xFFDC32, 0xFF3232, 0x3FD07F}},
    {"Amber", {0x0E0A06, 0xE2BA78, 0xFFB02E, 0xFFECA8, 0x5C421E, 0xFFD65C, 0xFF5C3C, 0xA8D660}},
    {"Ice", {0x090E16, 0xD6E2F0, 0x7AC4FF, 0x8CE0D6, 0x30445C, 0xF0D07A, 0xF06C76, 0x70D6A8}},
    {"Paper", {0xF4F4F0, 0x1C1E24, 0x005CA8, 0xBE5C00, 0xBABCC4, 0x9E7400, 0xBA2028, 0x167A4E}},
    {"Contrast", {0x000000, 0xFFFFFF, 0x00D6FF, 0xFFBE00, 0x787882, 0xFFE800, 0xFF2828, 0x00EB82}},
}};

TEST(Palettes, EveryPresetColourInSlotOrder) {
    const std::vector<Palette> presets = palette_presets();
    // Stops the test on a mismatch, because the loop below indexes the expected table by the
    // preset's position.
    ASSERT_EQ(presets.size(), k_expected.size());
    for (std::size_t p = 0; p < presets.size(); ++p) {
        EXPECT_EQ(presets[p].name, k_expected[p].name);
        EXPECT_FALSE(presets[p].description.empty());
        for (std::size_t s = 0; s < k_slot_count; ++s) {
            EXPECT_EQ(presets[p].colours.slots[s].opaque(), rgb(k_expected[p].hex[s]))
                << presets[p].name << " slot " << s;
        }
    }
    EXPECT_EQ(presets[0].description, "The default. Cyan leads, orange is rare, on near-black.");
}

TEST(Palettes, NameMatchingFoldsAsciiCaseOnly) {
    const PaletteColours terminal = palette_presets()[0].colours;
    const PaletteColours paper = palette_presets()[3].colours;
    EXPECT_EQ(palette_by_name("tErMiNaL"), terminal);
    EXPECT_EQ(palette_by_name("paper"), paper);
    EXPECT_EQ(palette_by_name("PAPER"), paper);
    // No trimming, no prefix match: these fall back to Terminal.
    EXPECT_EQ(palette_by_name("Paper "), terminal);
    EXPECT_EQ(palette_by_name("Pape"), terminal);
    EXPECT_EQ(palette_by_name(""), terminal);
    // The accented letter is two bytes outside ASCII and is not folded to a plain A, so the name
    // matches nothing.
    EXPECT_EQ(palette_by_name("P\xC3\x81PER"), terminal);
}

TEST(Theme, BeforeAnyInstallEverythingIsTerminal) {
    ThemeStore store;
    EXPECT_EQ(store.colour(Slot::accent), (Colour{0x00, 0xB4, 0xFF, 255}));
    // Each background channel of 0x0A0A0F is below 128 and gains 14: 0x0A becomes 0x18 and 0x0F
    // becomes 0x1D.
    EXPECT_EQ(store.surface(), rgb(0x18181D));
    EXPECT_EQ(store.looks(), Looks{});
    EXPECT_EQ(Looks{}.palette, "Terminal");
    EXPECT_EQ(Looks{}.corners, Corners::Soft);
    EXPECT_EQ(Looks{}.motion, Motion::Full);
    EXPECT_FALSE(Looks{}.monospace);
}

TEST(Theme, UnknownPaletteKeepsItsNameWithTerminalColours) {
    ThemeStore store;
    store.install({"Midnight", true, Corners::Round, Motion::Off});
    EXPECT_EQ(store.looks().palette, "Midnight");
    EXPECT_TRUE(store.looks().monospace);
    EXPECT_EQ(store.colour(Slot::background), rgb(0x0A0A0F));

    // A second install replaces the whole theme. The name keeps the case it was given in, though
    // it matched "Paper".
    store.install({"paper", false, Corners::Square, Motion::Full});
    EXPECT_EQ(store.looks().palette, "paper");
    EXPECT_EQ(store.colour(Slot::text), rgb(0x1C1E24));
    EXPECT_EQ(store.style().corners, Corners::Square);
}

TEST(Theme, SurfaceRaisesOnlyDarkChannels) {
    const struct {
        std::string_view palette;
        std::uint32_t surface;
    } cases[] = {{"Paper", 0xF4F4F0}, {"Terminal", 0x18181D}, {"Amber", 0x1C1814}, {"Contrast", 0x0E0E0E}};
    for (const auto& c : cases) {
        ThemeStore store;
        store.install({std::string(c.palette)});
        EXPECT_EQ(store.surface(), rgb(c.surface)) << c.palette;
    }
    // The two sides of the limit: 127 is raised to 141, 128 stays.
    EXPECT_EQ(surface_of({127, 128, 200}), (Colour{141, 128, 200, 255}));
}

TEST(Theme, RadiiAndTimesFollowTheInstalledLooks) {
    const struct {
        Corners corners;
        Motion motion;
        std::uint8_t radius;
        float time;
        float scale;
    } cases[] = {
        {Corners::Square, Motion::Full, 0, 0.14f, 1.0f},
        {Corners::Soft, Motion::Reduced, 8, 0.07f, 0.5f},
        {Corners::Round, Motion::Off, 12, 0.0f, 0.0f},
    };
    // The free functions below act on the store shared by the whole process, so its looks are kept
    // here and installed again at the end for whatever runs next.
    const Looks saved = current_looks();
    for (const auto& c : cases) {
        install_theme({"Ice", false, c.corners, c.motion});
        // The pair is the Soft radius and the Round radius; Square ignores both.
        EXPECT_EQ(corner_radius(8, 12), c.radius);
        EXPECT_FLOAT_EQ(motion_time(0.14f), c.time);
        EXPECT_FLOAT_EQ(motion_scale(), c.scale);
        EXPECT_EQ(theme_colour(Slot::accent), rgb(0x7AC4FF));
    }
    install_theme(saved);
}

TEST(Theme, ReadersSeeOneWholeThemeWhileItIsReplaced) {
    // Two installs that differ in every field; a reader must see one of them whole.
    Theme paper;
    paper.looks = {"Paper", true, Corners::Round, Motion::Off};
    paper.colours = palette_by_name("Paper");
    Theme terminal;
    terminal.looks = {"Terminal", false, Corners::Soft, Motion::Full};
    terminal.colours = palette_by_name("Terminal");
    ThemeStore store;
    store.install(terminal.looks);
    std::atomic<bool> stop = false;
    std::atomic<int> mixed = 0;
    // Even rounds install Terminal and odd ones Paper, until `stop` is set. The thread is declared
    // after the store and the flags, so it is joined before they are destroyed.
    std::jthread writer([&] {
        for (int i = 0; !stop; ++i)
            store.install(i % 2 ? paper.looks : terminal.looks);
    });
    // Several readers, each read copied whole and compared whole: a store that copied without its lock
    // shows a mixed theme within a few hundred thousand reads.
    std::vector<std::jthread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            // All readers give up as soon as one of them has seen a mixed theme.
            for (int i = 0; i < 200000 && mixed == 0; ++i) {
                const Theme t = store.theme();
                if (!(t.looks == paper.looks && t.colours == paper.colours) &&
                    !(t.looks == terminal.looks && t.colours == terminal.colours))
                    ++mixed;
            }
        });
    }
    // Destroying the readers joins them, so the writer keeps replacing the theme until the last
    // read is done. Only then is it told to stop; without that, its own join at the end of the
    // test would wait for ever.
    readers.clear();
    stop = true;
    EXPECT_EQ(mixed, 0);
}

}  // namespace
}  // namespace vd::kit
