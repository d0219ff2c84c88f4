#pragma once

// The five built-in palettes. Everything the launcher draws takes its colours from one of them.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "kit/colour.h"

namespace vd::kit {

// The eight colours of a palette, in their fixed slot order.
enum class Slot : std::uint8_t { background, text, accent, accent_warm, line, warn, bad, good };
inline constexpr std::size_t k_slot_count = 8;

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    bool operator==(const Rgb&) const = default;
    constexpr Colour opaque() const { return {r, g, b, 255}; }
};

struct PaletteColours {
    std::array<Rgb, k_slot_count> slots{};

    constexpr Rgb operator[](Slot s) const { return slots[static_cast<std::size_t>(s)]; }
    bool operator==(const PaletteColours&) const = default;
};

struct Palette {
    std::string_view name;
    std::string_view description;
    PaletteColours colours;
};

// A new list on each call, "Terminal" (the default) first.
std::vector<Palette> palette_presets();

// The colours of the first preset whose name equals `name` ignoring ASCII case; "Terminal"'s when none
// does (an empty name included).
PaletteColours palette_by_name(std::string_view name);

const PaletteColours& terminal_colours();

}  // namespace vd::kit
