#pragma once

// The one process-wide theme: which palette, corner style and motion style are in force. Installed at
// start-up and again after an appearance setting changes; read at every use in every frame, so an
// install shows everywhere on the next frame. Nothing caches a colour across frames.

#include <cstdint>
#include <optional>
#include <shared_mutex>

#include "kit/colour.h"
#include "kit/looks.h"
#include "kit/palettes.h"

namespace vd::kit {

struct Theme {
    Looks looks;
    PaletteColours colours;
};

// Holds a theme behind a reader-writer lock. The program uses the one returned by `theme_store()`;
// tests make their own to see the state before any install.
// Shared by the GUI thread (the only writer) and every thread that paints or reads looks.
class ThemeStore {
  public:
    void install(Looks looks);
    // The looks and every colour of one install, read under one lock: what needs several of them
    // together (the toolkit's style) never mixes two installs.
    Theme theme() const;
    Looks looks() const;
    Colour colour(Slot slot) const;
    Colour surface() const;

    // The looks without the palette name: what radii and times need, read without an allocation.
    struct Style {
        Corners corners = Corners::Soft;
        Motion motion = Motion::Full;
        bool monospace = false;
    };
    Style style() const;

  private:
    mutable std::shared_mutex lock_;
    std::optional<Theme> theme_;  // absent until the first install, never removed
};

ThemeStore& theme_store();

// Resolves the palette name (an unknown name gives "Terminal"'s colours and is kept as given).
void install_theme(Looks looks);
// The installed looks, or the defaults before the first install.
Looks current_looks();
// The installed looks with their colours, from one install.
Theme current_theme();
// One palette colour, opaque.
Colour theme_colour(Slot slot);
// One palette colour at `opacity`, 0 to 1, alpha included (`scaled`): the text at 0.4 for a quiet line.
Colour with_opacity(Slot slot, float opacity);
// The raised fill of cards, buttons and panels: background channels below 128 raised by 14.
Colour surface_colour();

// The style rules, for a given setting and for the installed one.
std::uint8_t corner_radius_for(Corners corners, std::uint8_t soft, std::uint8_t round);
float motion_time_for(Motion motion, float full_seconds);
float motion_scale_for(Motion motion);

// The radius a shape uses: Square 0, Soft the first of the pair, Round the second.
std::uint8_t corner_radius(std::uint8_t soft, std::uint8_t round);
// How long an animation of `full_seconds` at full motion takes: Reduced half, Off none.
float motion_time(float full_seconds);
// 1 for Full, 0.5 for Reduced, 0 for Off.
float motion_scale();

// Surface rule on its own, for the toolkit style and the tests.
Colour surface_of(Rgb background);

}  // namespace vd::kit
