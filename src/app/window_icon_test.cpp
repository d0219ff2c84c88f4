#include "app/window_icon.h"

#include <gtest/gtest.h>

#include <array>

namespace vd::app {
namespace {

std::array<std::uint8_t, 4> pixel(const std::vector<std::uint8_t>& image, int column, int row) {
    const auto* p = &image[(static_cast<std::size_t>(row) * k_icon_size + column) * 4];
    return {p[0], p[1], p[2], p[3]};
}

TEST(WindowIcon, DrawsTheMarkInTheTerminalColours) {
    const auto image = draw_window_icon(IconColours{});
    ASSERT_EQ(image.size(), 65'536u);

    // Outside the rounded square: fully transparent.
    EXPECT_EQ(pixel(image, 0, 0)[3], 0);
    EXPECT_EQ(pixel(image, 127, 127)[3], 0);
    // The middle of the bar (u 0.34, v 0.496): the stroke of its row, opaque. light = (115, 214, 255);
    // t = (0.496 - 0.25) * 2 = 0.492 gives (58, 197, 255).
    EXPECT_EQ(pixel(image, 43, 63), (std::array<std::uint8_t, 4>{58, 197, 255, 255}));
    // The middle of the dash, sheared: the warm accent.
    EXPECT_EQ(pixel(image, 70, 94), (std::array<std::uint8_t, 4>{255, 165, 0, 255}));
    // Plain square near the bottom right, away from both glows: the background tinted towards the accent
    // by 0.12 * (1 - v)^2 with v = 0.863, which moves only blue (15.54 rounds to 16).
    EXPECT_EQ(pixel(image, 115, 110), (std::array<std::uint8_t, 4>{10, 10, 16, 255}));
}

TEST(WindowIcon, UsesTheColoursItIsGiven) {
    IconColours colours;
    colours.accent_warm = {1, 2, 3};
    EXPECT_EQ(pixel(draw_window_icon(colours), 70, 94), (std::array<std::uint8_t, 4>{1, 2, 3, 255}));
}

TEST(WindowIcon, TakesItsColoursFromTheTerminalPresetOnly) {
    auto presets = kit::palette_presets();
    EXPECT_EQ(icon_colours(presets).accent, (std::array<std::uint8_t, 3>{0, 180, 255}));

    kit::Palette amber = presets.at(1);
    amber.colours.slots[static_cast<std::size_t>(kit::Slot::accent)] = {1, 2, 3};
    kit::Palette shouted = amber;
    shouted.name = "TERMINAL";
    kit::Palette longer = amber;
    longer.name = "terminal ";
    EXPECT_EQ(icon_colours(std::vector{longer, shouted}).accent, (std::array<std::uint8_t, 3>{1, 2, 3}));
    // No such preset: the built-in defaults.
    EXPECT_EQ(icon_colours(std::vector{longer, amber}).accent, (std::array<std::uint8_t, 3>{0, 180, 255}));
}

}  // namespace
}  // namespace vd::app
