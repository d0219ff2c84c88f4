/*
 * Keeps the installed theme behind a shared lock and answers every question about looks from it.
 * An install resolves the palette once, so readers find the colours ready and only copy what they
 * need under the lock. The free functions forward to one process-wide store, and the radius and
 * motion rules are pure functions that the store's style is fed into.
 */
#include "kit/theme.h"

#include <mutex>
#include <utility>

namespace vd::kit {

void ThemeStore::install(Looks looks) {
    // Matching the name happens before the lock; under it only the move.
    PaletteColours colours = palette_by_name(looks.palette);
    // Declared outside the locked block so that the replaced theme is destroyed after the lock is
    // released, and readers do not wait while its memory is freed.
    std::optional<Theme> old;
    {
        std::unique_lock guard(lock_);
        // This empties `looks`, so the palette name has to be read before it.
        old = std::exchange(theme_, Theme{std::move(looks), colours});
    }
}

Theme ThemeStore::theme() const {
    std::shared_lock guard(lock_);
    // The returned copy is complete before the guard lets go.
    return theme_ ? *theme_ : Theme{Looks{}, terminal_colours()};
}

Looks ThemeStore::looks() const {
    std::shared_lock guard(lock_);
    return theme_ ? theme_->looks : Looks{};
}

Colour ThemeStore::colour(Slot slot) const {
    Rgb c;
    {
        std::shared_lock guard(lock_);
        c = theme_ ? theme_->colours[slot] : terminal_colours()[slot];
    }
    return c.opaque();
}

Colour ThemeStore::surface() const {
    // colour() takes and releases the lock itself. Do not hold it here as well: one thread may not
    // lock a shared_mutex twice.
    const Colour bg = colour(Slot::background);
    return surface_of({bg.r, bg.g, bg.b});
}

ThemeStore::Style ThemeStore::style() const {
    std::shared_lock guard(lock_);
    if (!theme_) return {};
    return {theme_->looks.corners, theme_->looks.motion, theme_->looks.monospace};
}

ThemeStore& theme_store() {
    static ThemeStore store;
    return store;
}

void install_theme(Looks looks) {
    theme_store().install(std::move(looks));
}
Looks current_looks() {
    return theme_store().looks();
}
Theme current_theme() {
    return theme_store().theme();
}
Colour theme_colour(Slot slot) {
    return theme_store().colour(slot);
}
Colour with_opacity(Slot slot, float opacity) {
    return scaled(theme_colour(slot), opacity);
}
Colour surface_colour() {
    return theme_store().surface();
}

Colour surface_of(Rgb background) {
    // The largest raised value is 127 + 14 = 141, so the sum cannot overflow a byte.
    const auto raise = [](std::uint8_t c) { return static_cast<std::uint8_t>(c < 128 ? c + 14 : c); };
    return {raise(background.r), raise(background.g), raise(background.b), 255};
}

std::uint8_t corner_radius_for(Corners corners, std::uint8_t soft, std::uint8_t round) {
    switch (corners) {
        case Corners::Square:
            return 0;
        case Corners::Soft:
            return soft;
        case Corners::Round:
            return round;
    }
    // A value that matches no case is treated as Soft.
    return soft;
}

float motion_time_for(Motion motion, float full_seconds) {
    return full_seconds * motion_scale_for(motion);
}

float motion_scale_for(Motion motion) {
    switch (motion) {
        case Motion::Full:
            return 1.0f;
        case Motion::Reduced:
            return 0.5f;
        case Motion::Off:
            return 0.0f;
    }
    // A value that matches no case plays at full length.
    return 1.0f;
}

std::uint8_t corner_radius(std::uint8_t soft, std::uint8_t round) {
    return corner_radius_for(theme_store().style().corners, soft, round);
}
float motion_time(float full_seconds) {
    return motion_time_for(theme_store().style().motion, full_seconds);
}
float motion_scale() {
    return motion_scale_for(theme_store().style().motion);
}

}  // namespace vd::kit
