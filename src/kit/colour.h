#pragma once

// The kit's colour: four bytes, premultiplied. A fade is a colour scaled by an opacity, alpha included,
// so the arithmetic here is exactly what the looks are specified in. Conversion to the toolkit's
// straight-alpha colours happens only where something is drawn.

#include <cstdint>

namespace vd::kit {

struct Colour {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;

    bool operator==(const Colour&) const = default;
};

// An opaque colour from 0xRRGGBB.
constexpr Colour rgb(std::uint32_t hex) {
    return {static_cast<std::uint8_t>(hex >> 16), static_cast<std::uint8_t>(hex >> 8),
            static_cast<std::uint8_t>(hex), 255};
}

inline constexpr Colour k_white{255, 255, 255, 255};
inline constexpr Colour k_black{0, 0, 0, 255};
inline constexpr Colour k_transparent{0, 0, 0, 0};

// The colour at opacity `f` (0..1): every channel, alpha too, becomes channel * f + 0.5, truncated and
// clamped. An opaque colour scaled by 0.35 has alpha 89.
Colour scaled(Colour c, float f);

// Each channel a * (1 - t) + b * t + 0.5, truncated and clamped; two opaque colours give an opaque one.
Colour blend(Colour a, Colour b, float t);

// The straight-alpha form that a blender working with (source alpha, one minus source alpha) expects,
// packed as the toolkit packs its colours (red in the low byte).
std::uint32_t straight_rgba32(Colour c);

}  // namespace vd::kit
