/*
 * Drives the buttons, cards and chips through simulated frames and checks the colours that reach
 * the draw list. The fixture's pointer and mouse button hold their state between calls, so each
 * test reads as one continuous interaction and its steps depend on their order. Where a fade or
 * sweep matters, the number of frames times the step in seconds is chosen to land before or after
 * its end. The look functions are also checked directly, without drawing, for exact sizes and
 * colours.
 */
#include "kit/button.h"

#include <gtest/gtest.h>

#include "kit/card.h"
#include "support/widget_test_gui.h"

namespace vd::kit {
namespace {

class Buttons : public WidgetGui {
  protected:
    // A 120 x 40 button at (100, 100).
    Response draw_coloured(bool busy = false) {
        ImGui::SetCursorScreenPos({100, 100});
        return coloured_button("Go", 120, 40, busy, accent);
    }
    // The secondary button takes its colour from the theme, so the checks on it also rely on the
    // installed palette having this accent.
    const Colour accent = rgb(0x00B4FF);
};

TEST_F(Buttons, ColouredButtonLightensUnderThePointerAndDarkensWhilePressed) {
    pointer(10, 10);
    frames(2, [&] { draw_coloured(); });
    EXPECT_TRUE(drew(accent));

    pointer(150, 120);
    frames(
        10, [&] { draw_coloured(); }, 0.02);  // 0.2 s: the 0.14 s fade is done
    const Colour lit = blend(accent, k_white, 0.12f);
    EXPECT_TRUE(drew(lit));

    button(true);
    // Five frames of 0.02 s make 0.1 s, past the 0.06 s press fade. The expected colour nests the
    // blends in the order `coloured_button_look` applies them.
    frames(
        5, [&] { draw_coloured(); }, 0.02);
    EXPECT_TRUE(drew(blend(lit, k_black, 0.15f)));

    bool clicked = false;
    button(false);
    // The click is reported on the frame of the release, with the pointer still over the button.
    frame([&] { clicked = draw_coloured().clicked; });
    EXPECT_TRUE(clicked);
}

TEST_F(Buttons, DisabledButtonsKeepTheirSpaceButGoQuiet) {
    pointer(150, 120);
    bool clicked = false;
    bool hovered = false;
    const auto draw = [&](bool secondary) {
        ImGui::BeginDisabled();
        ImGui::SetCursorScreenPos({100, 100});
        const Response r = secondary ? secondary_button("Later", 120, 40) : draw_coloured();
        // Clicks accumulate over all the frames, while `hovered` keeps just the latest one.
        clicked = clicked || r.clicked;
        EXPECT_FALSE(r.enabled);
        hovered = r.hovered;
        ImGui::EndDisabled();
    };
    frames(
        10, [&] { draw(false); }, 0.02);
    button(true);
    frame([&] { draw(false); });
    button(false);
    frame([&] { draw(false); });
    EXPECT_FALSE(clicked);
    EXPECT_TRUE(hovered);
    EXPECT_TRUE(drew(surface_colour()));
    EXPECT_TRUE(drew(rgb(0x3C465A)));                 // the line border
    EXPECT_TRUE(drew(scaled(rgb(0xDCDCE6), 0.35f)));  // the label
    EXPECT_NE(ImGui::GetMouseCursor(), ImGuiMouseCursor_Hand);

    frames(
        10, [&] { draw(true); }, 0.02);  // hovered throughout: tint and border at full hover
    // The tint is (0.06 + 0.12) at full hover, times 0.35 for disabled: 0.063 of the accent. The
    // border comes to (0.6 + 0.4) * 0.35.
    EXPECT_TRUE(drew(scaled(accent, 0.18f * 0.35f)));
    EXPECT_TRUE(drew(scaled(accent, 0.35f)));
    // The secondary button asks for the hand on hover alone, so it appears here although the
    // button is disabled.
    EXPECT_EQ(ImGui::GetMouseCursor(), ImGuiMouseCursor_Hand);
}

TEST_F(Buttons, BusyBreathesAndMotionOffHoldsItHalfway) {
    looks({"Terminal", false, Corners::Soft, Motion::Off});
    pointer(10, 10);
    frame([&] { draw_coloured(true); });
    // With motion off the pulse rests at one half, so the darkening is 0.25 * 0.5 = 0.125. The
    // pointer is away, so no hover lightening is mixed in.
    EXPECT_TRUE(drew(blend(accent, k_black, 0.125f)));
    EXPECT_TRUE(drew(scaled(accent, 0.15f)));  // the bar's track
}

TEST_F(Buttons, SheenSweepsOncePerHover) {
    pointer(150, 120);
    frame([&] { draw_coloured(); });
    frame([&] { draw_coloured(); });
    const Colour band{46, 46, 46, 46};
    EXPECT_TRUE(drew(band));
    // 40 * 0.02 = 0.8 s. The pointer never leaves, so the finished sweep must not start again.
    frames(
        40, [&] { draw_coloured(); }, 0.02);  // past 0.7 s
    EXPECT_FALSE(drew(band));
    pointer(10, 10);
    // 0.06 s away is shorter than the 0.14 s hover fade, so `sheen` still runs with the pointer
    // gone and clears its start time. That is what allows the second sweep.
    frames(
        3, [&] { draw_coloured(); }, 0.02);
    pointer(150, 120);
    frames(
        2, [&] { draw_coloured(); }, 0.02);
    EXPECT_TRUE(drew(band));
}

// A card's backdrop covers its window and is laid before the card's buttons: a press and release on a
// button is the button's (and only then is it lit), anywhere else the backdrop's.
TEST_F(Buttons, AButtonOverABackdropTakesTheClickAndTheBackdropTheRest) {
    struct Case {
        ImVec2 at;
        bool on_button;
    };
    // The first point lies inside the 120 x 40 button at (100, 100), the second well outside it.
    // The flags are declared inside the loop so that one case's click cannot count for the next.
    for (const Case& c : {Case{{150, 120}, true}, Case{{400, 400}, false}}) {
        bool button_clicked = false, backdrop_clicked = false, lit = false;
        const auto draw = [&] {
            const ImRect all{{0, 0}, ImGui::GetIO().DisplaySize};
            // The backdrop is submitted before the button in every frame; this order is the one
            // under test.
            backdrop_clicked |= interact(ImGui::GetID("backdrop"), all, Sense::Click).clicked;
            const Response r = draw_coloured();
            button_clicked |= r.clicked;
            lit = r.hovered;
        };
        pointer(c.at.x, c.at.y);
        frames(3, draw);
        EXPECT_EQ(lit, c.on_button) << c.at.x;
        button(true);
        frame(draw);
        button(false);
        frames(2, draw);
        EXPECT_EQ(button_clicked, c.on_button) << c.at.x;
        EXPECT_EQ(backdrop_clicked, !c.on_button) << c.at.x;
    }
}

TEST(ButtonLooks, LabelSizeFollowsTheHeight) {
    // 40.625 and 59.375 are the heights where 0.32 * height meets the limits 13 and 19. The values
    // beyond them check that the size stays flat; 44 and 48 check the slope between.
    for (const auto& [height, size] : {std::pair{30.0f, 15.68f},
                                       {40.625f, 15.68f},
                                       {44.0f, 16.8896f},
                                       {48.0f, 18.3232f},
                                       {59.375f, 22.4f},
                                       {80.0f, 22.4f}}) {
        EXPECT_NEAR(coloured_label_size(height), size, 1e-3f) << height;
    }
    // The width is 120, so the centre runs from 100 - 40 = 60 to 60 + 200 = 260.
    const ImRect rect({100, 0}, {220, 40});
    EXPECT_FLOAT_EQ(sheen_centre(rect, 0.0f), 60.0f);
    EXPECT_FLOAT_EQ(sheen_centre(rect, 1.0f), 260.0f);
}

class Cards : public WidgetGui {};

TEST_F(Cards, HoverRaisesTheShadowLightsTheGlowAndWarmsTheBorder) {
    const CardLook rest = card_look(0.0f);
    EXPECT_EQ(rest.shadow_drop, 3);
    EXPECT_EQ(rest.shadow_blur, 10);
    EXPECT_EQ(rest.shadow.a, 70);
    EXPECT_FALSE(rest.glow);
    EXPECT_EQ(rest.border, rgb(0x3C465A));
    ASSERT_TRUE(rest.gleam);
    EXPECT_FLOAT_EQ(*rest.gleam, 0.09f);
    EXPECT_EQ(rest.radius, 8);

    const CardLook lit = card_look(1.0f);
    EXPECT_EQ(lit.shadow_drop, 6);
    EXPECT_EQ(lit.shadow_blur, 18);
    EXPECT_EQ(lit.shadow.a, 110);
    EXPECT_EQ(lit.glow, scaled(rgb(0x00B4FF), 0.22f));
    EXPECT_EQ(lit.glow_blur, 18);
    EXPECT_EQ(lit.border, blend(rgb(0x3C465A), rgb(0x00B4FF), 0.8f));

    // This palette's background counts as light, so even a fully hovered card has no gleam.
    looks({"Paper", false, Corners::Square, Motion::Full});
    EXPECT_FALSE(card_look(1.0f).gleam);
    EXPECT_EQ(card_look(1.0f).radius, 0);
}

TEST_F(Cards, ChipSelectedAndHoveredTakesTheSelectedFill) {
    const ChipLook both = chip_look(1.0f, 1.0f);
    EXPECT_EQ(both.fill, scaled(rgb(0x00B4FF), 0.18f));
    EXPECT_EQ(both.border, rgb(0x00B4FF));
    EXPECT_EQ(chip_look(0.0f, 0.0f).fill, k_transparent);

    pointer(110, 110);
    bool selected = false;
    const auto draw = [&] {
        ImGui::SetCursorScreenPos({100, 100});
        // The choice flips after the chip is drawn, so the new state first shows on the following
        // frame.
        if (choice_chip("Wet", selected).clicked) selected = !selected;
    };
    frames(10, draw, 0.02);
    EXPECT_TRUE(drew(scaled(rgb(0x00B4FF), 0.06f)));
    button(true);
    frame(draw);
    button(false);
    frames(10, draw, 0.02);
    EXPECT_TRUE(selected);
    EXPECT_TRUE(drew(scaled(rgb(0x00B4FF), 0.18f)));
}

TEST_F(Cards, ShadowFadesOutsideTheCard) {
    frame([&] { paint_card_surface(*ImGui::GetWindowDrawList(), {{100, 100}, {300, 200}}, 0.0f); });
    // The blur reaches 5 points past the dropped shadow and no further; its outer ring is clear.
    float lowest = 0;
    bool clear_edge = false;
    const ImDrawData* data = ImGui::GetDrawData();
    // The card ends at y 200; a drop of 3 and half of the blur of 10 give 208. At hover 0 there is
    // no glow that could reach lower. The 207.9 limit picks out the outermost ring, and the top
    // byte of a vertex colour is its alpha.
    for (const ImDrawVert& v : data->CmdLists[0]->VtxBuffer) {
        lowest = std::max(lowest, v.pos.y);
        if (v.pos.y > 207.9f) clear_edge = clear_edge || (v.col >> 24) == 0;
    }
    EXPECT_NEAR(lowest, 208.0f, 1e-3f);
    EXPECT_TRUE(clear_edge);
}

}  // namespace
}  // namespace vd::kit
