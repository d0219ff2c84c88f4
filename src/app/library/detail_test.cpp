/*
 * Checks the helpers behind the car and track detail columns that work without drawing: texts,
 * figures, the thumbnail count, the patch mark, livery reading and the layouts of a circuit. Most
 * cases are plain values in and out. The livery test instead builds a small game folder on disk
 * and passes one pick through several cars, so its steps depend on their order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/library/car_detail.h"
#include "app/library/track_detail.h"
#include "platform/fake/temp_folder.h"

namespace vd::app {
namespace {

TEST(CarDetail, DescriptionLosesItsTagsAndKeepsItsLineBreaks) {
    struct Case {
        std::string_view text, want;
    } cases[] = {
        {"One.<br/>Two.<p>Three.", "One.\nTwo.\nThree."},
        {"One.<BR >Two.</P>Three.", "One.\nTwo.\nThree."},
        {"<b>Bold</b> and <i>plain</i>", "Bold and plain"},
        {"0 < 1 and more", "0 < 1 and more"},  // a lone "<" stays, with the rest
        {"a<b>c<d", "ac<d"},                   // only the last "<" has no ">"
        {"  <p>Spaced</p>  \n", "Spaced"},     // trimmed after the breaks are made
        {"<pre>x</pre><bravo>y", "x\ny"},      // "br…" breaks, "pre" does not
        {"Alfa Romeo&#39;s 155<br>&lt;b&gt; &amp;lt;", "Alfa Romeo's 155\n<b> &lt;"},  // text, not tags
        {"", ""},
    };
    // The input is printed on failure, since all the cases share this one check.
    for (const Case& c : cases)
        EXPECT_EQ(clean_description(c.text), c.want) << c.text;
}

TEST(CarDetail, FiguresStripAndPatchMark) {
    // 1200 kg over 400 hp gives 3.00; a zero or negative figure on either side gives no text.
    EXPECT_EQ(ratio_text(400, 1200), "3.00 kg/hp");
    EXPECT_EQ(ratio_text(0, 1200), "");
    EXPECT_EQ(ratio_text(400, 0), "");
    EXPECT_EQ(ratio_text(-5, 1200), "");

    // Steps are 60 apart and a single thumbnail needs 54, so the last one needs no gap of 6 after
    // it. In 324 five take 5 × 60 - 6 = 294, while six would need 354.
    EXPECT_EQ(detail_thumbs_fit(360 - 36), 5u);
    EXPECT_EQ(detail_thumbs_fit(54), 1u);
    EXPECT_EQ(detail_thumbs_fit(53), 0u);

    EXPECT_EQ(patch_pill(false, true), std::nullopt);
    EXPECT_EQ(patch_pill(false, false), std::nullopt);
    // Asserted before the mark is dereferenced below.
    ASSERT_TRUE(patch_pill(true, true));
    EXPECT_EQ(patch_pill(true, true)->text, "CSP EXTRAS");
    EXPECT_FALSE(patch_pill(true, true)->warm);
    EXPECT_EQ(patch_pill(true, false)->text, "NEEDS CSP");
    EXPECT_TRUE(patch_pill(true, false)->warm);
}

TEST(CarDetail, LiveriesAreReadOncePerShownCar) {
    platform::TempFolder game;
    game.write("content/cars/a/skins/b_red/preview.png", "png");
    game.write("content/cars/a/skins/a_blue/preview.jpg", "jpg");
    game.write("content/cars/a/skins/a_blue/preview.png", "png");
    game.make_folder("content/cars/a/skins/c_bare");
    game.make_folder("content/cars/a/skins/d_odd/preview.jpg");  // a folder is not a picture
    game.write("content/cars/b/skins/only/preview.jpg", "jpg");

    std::optional<DetailLiveries> pick;
    EXPECT_TRUE(refresh_livery_pick(pick, game.path(), "a"));
    ASSERT_TRUE(pick);
    // Ordered by livery folder, not by the order written above: a_blue comes before b_red. a_blue
    // has both pictures and appears once, with its jpg; the two folders without a picture file are
    // left out.
    EXPECT_EQ(pick->previews,
              (std::vector<std::string>{game.path() + "/content/cars/a/skins/a_blue/preview.jpg",
                                        game.path() + "/content/cars/a/skins/b_red/preview.png"}));
    // Moved off the first livery so that an unwanted second read would show up as a reset to 0.
    pick->shown = 1;
    EXPECT_FALSE(refresh_livery_pick(pick, game.path(), "a"));
    EXPECT_EQ(pick->shown, 1u);
    EXPECT_EQ(detail_hero_picture(*pick, "catalogue.png"),
              game.path() + "/content/cars/a/skins/b_red/preview.png");

    // Only one car is remembered: going to b drops a's previews, which is why the return to a
    // reads the folder again.
    EXPECT_TRUE(refresh_livery_pick(pick, game.path(), "b"));
    EXPECT_EQ(pick->previews.size(), 1u);
    EXPECT_TRUE(refresh_livery_pick(pick, game.path(), "a"));  // A again: read again, from the first
    EXPECT_EQ(pick->shown, 0u);
    EXPECT_EQ(pick->previews.size(), 2u);

    // This car has no folder at all. The pick is still filled, with an empty list, and the hero
    // falls back to the catalogue's picture or to none.
    EXPECT_TRUE(refresh_livery_pick(pick, game.path(), "no_skins"));
    EXPECT_TRUE(pick->previews.empty());
    EXPECT_EQ(detail_hero_picture(*pick, "catalogue.png"), "catalogue.png");
    EXPECT_EQ(detail_hero_picture(*pick, std::nullopt), std::nullopt);
}

TEST(TrackDetail, FiguresAndTheOtherLayoutsOfTheCircuit) {
    EXPECT_EQ(length_text(5793), "5.79 km");
    EXPECT_EQ(length_text(0), "");
    EXPECT_EQ(layout_tile_text(""), "the only one");
    EXPECT_EQ(layout_tile_text("gp"), "gp");
    EXPECT_EQ(layout_chip_label(""), "main");
    EXPECT_EQ(layout_chip_label("short"), "short");

    // The spa layouts are deliberately not next to each other, so matching has to go by the
    // circuit's id and not by position.
    const std::vector<ac::TrackEntry> layouts = {{"imola", "", "Imola", "Italy", 4909, 30},
                                                 {"spa", "gp", "Spa GP", "Belgium", 7004, 40},
                                                 {"monza", "", "Monza", "Italy", 5793, 29},
                                                 {"spa", "", "Spa", "Belgium", 7004, 40},
                                                 {"spa", "short", "Spa Short", "Belgium", 4000, 20}};
    // Index 1 is a spa layout; the answer holds the indices of all spa entries in list order,
    // itself included.
    EXPECT_EQ(circuit_layouts(layouts, 1), (std::vector<std::size_t>{1, 3, 4}));
    EXPECT_EQ(circuit_layouts(layouts, 2), (std::vector<std::size_t>{2}));  // alone: no chips
    // An index past the end gives an empty list.
    EXPECT_TRUE(circuit_layouts(layouts, 9).empty());

    // The same moment with the flag off stays at phase 0.
    EXPECT_FLOAT_EQ(outline_phase(21.0, true), 0.5f);
    EXPECT_FLOAT_EQ(outline_phase(21.0, false), 0.0f);
}

}  // namespace
}  // namespace vd::app
