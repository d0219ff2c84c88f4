/*
 * Holds the built-in colour palettes as a compile-time table and looks them up by name. The first
 * entry doubles as the default, so its place in the table matters.
 */
#include "kit/palettes.h"

#include "base/text.h"

namespace vd::kit {

namespace {

// Each cast keeps the low eight bits: 0x3C465A splits into 0x3C, 0x46 and 0x5A.
constexpr Rgb hex(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v)};
}

// The eight arguments share one type, so the compiler cannot notice two swapped roles; keep the
// order when adding a palette.
constexpr PaletteColours colours(std::uint32_t background, std::uint32_t text, std::uint32_t accent,
                                 std::uint32_t accent_warm, std::uint32_t line, std::uint32_t warn,
                                 std::uint32_t bad, std::uint32_t good) {
    return {{hex(background), hex(text), hex(accent), hex(accent_warm), hex(line), hex(warn), hex(bad),
             hex(good)}};
}

constexpr std::array<Palette, 5> k_presets{{
    {"Terminal", "The default. Cyan leads, orange is rare, on near-black.",
     colours(0x0A0A0F, 0xDCDCE6, 0x00B4FF, 0xFFA500, 0x3C465A, 0xFFDC32, 0xFF3232, 0x3FD07F)},
    {"Amber", "One colour, the way a monochrome monitor had one colour.",
     colours(0x0E0A06, 0xE2BA78, 0xFFB02E, 0xFFECA8, 0x5C421E, 0xFFD65C, 0xFF5C3C, 0xA8D660)},
    {"Ice", "Cooler and quieter, for a long stint on a bright desk.",
     colours(0x090E16, 0xD6E2F0, 0x7AC4FF, 0x8CE0D6, 0x30445C, 0xF0D07A, 0xF06C76, 0x70D6A8)},
    {"Paper", "Light. For a daytime desk, a stream overlay or a projector.",
     colours(0xF4F4F0, 0x1C1E24, 0x005CA8, 0xBE5C00, 0xBABCC4, 0x9E7400, 0xBA2028, 0x167A4E)},
    {"Contrast", "Black, white and the loudest verdicts, for a small screen.",
     colours(0x000000, 0xFFFFFF, 0x00D6FF, 0xFFBE00, 0x787882, 0xFFE800, 0xFF2828, 0x00EB82)},
}};

}  // namespace

std::vector<Palette> palette_presets() {
    return {k_presets.begin(), k_presets.end()};
}

// Letter case is ignored for ASCII. An unknown or empty name gets the first preset, not an error.
PaletteColours palette_by_name(std::string_view name) {
    for (const Palette& p : k_presets) {
        if (equal_ignoring_ascii_case(p.name, name)) return p.colours;
    }
    return k_presets[0].colours;
}

// The reference points into the static table and stays valid for the whole run.
const PaletteColours& terminal_colours() {
    return k_presets[0].colours;
}

}  // namespace vd::kit
