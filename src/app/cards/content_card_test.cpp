/*
 * Checks where a click on a card lands, first through the plain hit test and then through a drawn
 * card driven by simulated mouse input. Both use the same 200 x 160 card, so the star's centre is
 * the same in each.
 */
#include "app/cards/content_card.h"

#include <gtest/gtest.h>

#include "support/widget_test_gui.h"

namespace vd::app {
namespace {

TEST(ContentCard, AClickNearTheStarIsTheStarsWhetherOrNotItIsPainted) {
    const ImRect card{{100, 100}, {300, 260}};  // the star's centre is (280, 120)
    struct Case {
        std::optional<ImVec2> pointer;
        CardClick click;
    };
    // The reach is 14 points: 13.9 straight across is inside it, while 10 across and 10 down is
    // just outside.
    const Case cases[] = {{ImVec2{280, 120}, CardClick::Star},
                          {ImVec2{280 + 13.9f, 120}, CardClick::Star},
                          {ImVec2{280 + 10, 120 + 10}, CardClick::Card},  // 14.1 away
                          {ImVec2{150, 200}, CardClick::Card},
                          {std::nullopt, CardClick::Card}};
    for (const Case& c : cases)
        EXPECT_EQ(card_click_at(card, c.pointer), c.click);
}

using ContentCardGui = kit::WidgetGui;

TEST_F(ContentCardGui, ClicksReportCardOrStar) {
    const ImRect rect{{100, 100}, {300, 260}};
    ContentCard card;
    // The percent sign would go wrong if the title were ever used as a format string.
    card.title = "100%s";
    card.subtitle = "Gt3  \u00b7  500 hp";
    std::optional<CardClick> last;
    // `last` is written only on a frame that reports a click, so later frames without one do not
    // wipe it.
    const auto draw = [&] {
        if (auto click = draw_content_card(nullptr, rect, ImGui::GetID("card"), card)) last = click;
    };
    frames(40, draw);  // past the entrance, so the card stands where it was put
    // Moving, pressing and releasing each get a frame of their own, because the toolkit works out
    // hover and clicks from the change between frames.
    const auto click_at = [&](float x, float y) {
        last.reset();
        pointer(x, y);
        frame(draw);
        button(true);
        frame(draw);
        button(false);
        frame(draw);
        return last;
    };
    EXPECT_EQ(click_at(150, 200), CardClick::Card);
    EXPECT_EQ(click_at(282, 118), CardClick::Star);
}

}  // namespace
}  // namespace vd::app
