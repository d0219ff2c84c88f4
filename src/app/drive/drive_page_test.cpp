#include "app/drive/drive_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/drive/drive_hero.h"
#include "kit/widget.h"
#include "support/content_entries.h"
#include "support/widget_test_gui.h"

namespace vd::app {
namespace {

TEST(DrivePage, ClassChips) {
    DrivePageState page;
    page.recent_cars_only = true;
    press_class_chip(page, "gt3");
    EXPECT_EQ(page.class_filter, "gt3");
    press_class_chip(page, "gt3");
    EXPECT_FALSE(page.class_filter);
    press_class_chip(page, "street");
    press_all_chip(page);
    EXPECT_FALSE(page.class_filter);
    EXPECT_FALSE(page.recent_cars_only);
}

TEST(DriveHero, PillsAndTheLiveryStrip) {
    EXPECT_EQ(hero_pills(ac::test_car("x", "X", "gt3", 500, 1250, 2019)),
              (std::vector<std::string>{"500 HP", "1250 KG", "GT3", "2019"}));
    EXPECT_EQ(hero_pills(ac::test_car("x", "X", " ", 0, 900)), (std::vector<std::string>{"900 KG"}));

    // Cells start at 26 and step 84; one fits while its right edge (26 + 84 i + 76) stays within 0.62 w.
    EXPECT_EQ(livery_strip_fit(10, 1000), 7u);
    EXPECT_EQ(livery_strip_fit(3, 1000), 3u);
    EXPECT_EQ(livery_strip_fit(10, 100), 0u);
    EXPECT_EQ(livery_strip_fit(10, 102 / 0.62f), 1u);
}

class DriveHeroText : public kit::WidgetGui {};

TEST_F(DriveHeroText, TheNameKeepsToTwoLinesAndThePillsStayAboveTheLiveryStrip) {
    const std::string long_name =
        "Lamborghini Hurac\u00e1n Super Trofeo EVO2 Collezione Speciale Edizione N\u00fcrburgring";
    const std::string short_name = "Mazda MX-5";
    // The hero at the smallest window (392 x 180), at 1280 x 800 (636 x 200) and at 2560 x 1440.
    struct Case {
        std::string name;
        float width, height;
        bool strip;
    };
    for (const Case& c : {Case{long_name, 392, 180, true}, Case{long_name, 392, 180, false},
                          Case{short_name, 392, 180, true}, Case{long_name, 636, 200, true},
                          Case{long_name, 1455, 300, true}, Case{short_name, 1455, 300, true}}) {
        SCOPED_TRACE(c.name + " in " + std::to_string(c.width) + " x " + std::to_string(c.height));
        const HeroText text = hero_text(c.name, c.width, c.height, c.strip);
        ASSERT_FALSE(text.name_lines.empty());
        EXPECT_LE(text.name_lines.size(), 2u);
        for (const std::string& line : text.name_lines)
            EXPECT_LE(kit::text_size(line, {kit::Family::Display, text.name_size}).x, 0.5f * c.width) << line;
        EXPECT_LE(text.pills_top + k_hero_pill_height, text.pills_bottom);
        EXPECT_LE(text.pills_bottom, c.height - (c.strip ? 62 : 0));
    }
    const HeroText narrow = hero_text(long_name, 392, 180, true);
    EXPECT_TRUE(narrow.name_lines.back().ends_with("\u2026")) << narrow.name_lines.back();
    const HeroText wide = hero_text(short_name, 1455, 300, true);
    EXPECT_EQ(wide.name_lines, std::vector<std::string>{short_name});
    EXPECT_FLOAT_EQ(wide.name_size, 35.84f);  // room to spare: the largest size
}

}  // namespace
}  // namespace vd::app
