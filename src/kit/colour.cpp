/*
 * Does the kit's colour arithmetic on premultiplied bytes: scaling and blending add a half and let
 * `channel` clamp and truncate, which rounds to nearest, and a last function divides the alpha
 * back out.
 */
#include "kit/colour.h"

#include <algorithm>
#include <cmath>

namespace vd::kit {

namespace {

std::uint8_t channel(float v) {
    // NaN and anything below zero land on 0; the +0.5 is already in `v`.
    if (!(v > 0.0f)) return 0;
    return static_cast<std::uint8_t>(std::min(v, 255.0f));
}

}  // namespace

Colour scaled(Colour c, float f) {
    return {channel(c.r * f + 0.5f), channel(c.g * f + 0.5f), channel(c.b * f + 0.5f),
            channel(c.a * f + 0.5f)};
}

Colour blend(Colour a, Colour b, float t) {
    const auto mix = [t](std::uint8_t x, std::uint8_t y) { return channel(x * (1.0f - t) + y * t + 0.5f); };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

std::uint32_t straight_rgba32(Colour c) {
    if (c.a == 0) return 0;
    const auto unmul = [a = c.a](std::uint8_t v) -> std::uint32_t {
        // Adding a / 2 rounds to nearest, and the cap covers channels above their alpha. Zero
        // alpha has already returned, so the division is defined.
        return std::min<std::uint32_t>(255, (v * 255u + a / 2u) / a);
    };
    return unmul(c.r) | unmul(c.g) << 8 | unmul(c.b) << 16 | std::uint32_t{c.a} << 24;
}

}  // namespace vd::kit
