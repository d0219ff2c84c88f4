/*
 * Checks the cutting of one-line texts and the space and colours of the text blocks. The cutting
 * cases use a made-up measure of ten points a character, so the expected results can be worked out
 * by hand and don't depend on a font. The other tests draw real frames through the WidgetGui
 * fixture and then inspect the recorded vertices, colours and item rectangles.
 */
#include "kit/text_block.h"

#include <gtest/gtest.h>

#include "support/widget_test_gui.h"

namespace vd::kit {
namespace {

// Ten points a character ("…" included), counting characters, not bytes.
float ten_each(std::string_view text) {
    float n = 0;
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80 ? 10.0f : 0.0f;
    return n;
}

TEST(OneLine, CutsAtTheLastCharacterThatFitsWithTheEllipsis) {
    struct Case {
        std::string_view text;
        float width;
        std::string_view want;
    };
    // The widths sit on and beside the limits: 120 holds all twelve letters, while 119 leaves room
    // for ten letters and the ellipsis (110). At 35, two of the wide characters and the ellipsis
    // take 30, and a third would make 40.
    for (const Case& c : {
             Case{"Nordschleife", 120, "Nordschleife"},  // exactly the width
             Case{"Nordschleife", 119, "Nordschlei\u2026"},
             Case{"Nordschleife", 40, "Nor\u2026"},
             Case{"Nordschleife", 10, "\u2026"},
             Case{"Nordschleife", 0, "\u2026"},  // not even the ellipsis fits: it alone
             Case{"", 0, ""},
             Case{"Spa Francorchamps", 60, "Spa F\u2026"},     // mid-word, after a blank
             Case{"\u00dcberholverbot", 30, "\u00dcb\u2026"},  // never inside a character
             Case{"\u6771\u4eac\u30c9\u30ea\u30d5\u30c8", 35, "\u6771\u4eac\u2026"},
         }) {
        EXPECT_EQ(fit_one_line(c.text, c.width, ten_each), c.want) << c.text << " at " << c.width;
    }
}

class TextBlocks : public WidgetGui {};

TEST_F(TextBlocks, WrappedTextStaysWithinItsWidthInTheRealFace) {
    const TextStyle style{Family::Proportional, 15.0f};
    const auto measure = [&](std::string_view t) { return text_size(t, style).x; };
    // Widths 0 and 1 are there for the case in which not even the ellipsis fits.
    for (float width : {0.0f, 1.0f, 37.5f, 120.0f}) {
        const std::string line = fit_one_line("A very long livery name that will not fit", width, measure);
        EXPECT_TRUE(line.ends_with("\u2026"));
        // The lone ellipsis is left out of the width check, because it is returned even when it is
        // wider than the limit.
        if (line != "\u2026") {
            EXPECT_LE(measure(line), width);
        }
    }
    // The colour is opaque white, so any painted text would leave vertices behind; a count of zero
    // shows that the empty text returned early.
    frame([&] { paint_wrapped_text(*ImGui::GetWindowDrawList(), 10, 10, "", 15, rgb(0xFFFFFF), 100); });
    EXPECT_EQ(vertex_count(), 0u);
}

TEST_F(TextBlocks, LabelledValueShowsADashForBlanksAndFadesWithItsOpacity) {
    const ImRect tile({20, 20}, {220, 80});
    // Has to equal the theme's text colour, since the checks below look for exact scaled copies of
    // it.
    const Colour text = rgb(0xDCDCE6);
    frame([&] { labelled_value(*ImGui::GetWindowDrawList(), tile, "POWER", " \t ", 1.0f); });
    EXPECT_TRUE(drew(scaled(text, 0.3f)));  // the dash
    EXPECT_TRUE(drew(scaled(text, 0.45f)));

    frame([&] { labelled_value(*ImGui::GetWindowDrawList(), tile, "POWER", "412 hp", 0.0f); });
    for (ImU32 c : drawn_colours()) {
        // The top byte of the packed colour is its alpha. At opacity 0 the label and value may
        // still add vertices, so only colours with some alpha left are compared.
        if (c >> 24 != 0) {
            EXPECT_EQ(c, straight_rgba32(scaled(text, 0.04f)));  // only the faint fill
        }
    }
}

TEST_F(TextBlocks, EmptyStateCardSpansTheWidthAndBlocksAddTheirSpaceFirst) {
    ImGui::GetStyle().WindowPadding = {0, 0};
    // Without item spacing, the distances measured below consist of nothing but the space each
    // block adds itself.
    ImGui::GetStyle().ItemSpacing = {0, 0};
    Response card;
    Response long_card;
    float long_text = 0;
    const std::string long_message =
        "Here a setup of this car is read value by value: change any of them, compare it with another and "
        "save it back for the game; the saved ones are listed on the left.";
    float note_top = 0;
    float block_top = 0;
    gui_.frame_at(now_ += 0.1, [&] {
        ImGui::BeginChild("six hundred", {600, 500});
        card = empty_state_card("Nothing saved yet.");
        const float after_card = ImGui::GetCursorScreenPos().y;
        dim_note("Saved plans appear here.");
        // The last item is the note's label, so its top minus the cursor position before the call
        // is the space added above it.
        note_top = ImGui::GetItemRectMin().y - after_card;
        const float after_note = ImGui::GetCursorScreenPos().y;
        space_then_block();
        block_top = ImGui::GetItemRectMin().y - after_note;
        ImGui::EndChild();
        // A message of many lines in a narrow card: the card grows around it.
        ImGui::BeginChild("narrow", {260, 500});
        long_card = empty_state_card(long_message);
        // Uses the same wrap width as the card does, 80 less than the child's 260, so the expected
        // height comes from the same line breaks.
        long_text = text_size(long_message, {Family::Proportional, 14.0f}, 260 - 80).y;
        ImGui::EndChild();
    });
    EXPECT_FLOAT_EQ(card.rect.GetWidth(), 600);
    EXPECT_FLOAT_EQ(card.rect.GetHeight(), 96);
    // Makes sure the message is tall enough to pass the 96-point minimum; otherwise the next check
    // would not exercise a growing card.
    EXPECT_GT(long_text, 96 - 48);
    EXPECT_FLOAT_EQ(long_card.rect.GetHeight(), long_text + 48);
    EXPECT_FLOAT_EQ(note_top, 20);
    EXPECT_FLOAT_EQ(block_top, 30);
}

}  // namespace
}  // namespace vd::kit
