#include "app/drive/drive_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/drive/drive_hero.h"
#include "support/content_entries.h"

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

}  // namespace
}  // namespace vd::app
