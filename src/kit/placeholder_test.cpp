#include "kit/placeholder.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace vd::kit {
namespace {

TEST(Placeholder, InitialsStandForTheName) {
    struct Case {
        std::string_view name;
        std::string_view initials;
    };
    static constexpr Case k_cases[] = {
        {"Ferrari", "F"},
        {"Aston Martin", "AM"},
        {"Alfa Romeo Giulia", "AR"},  // two words at most
        {"gt3", "GT3"},               // a short word whole
        {"BMW", "BMW"},
        {"street", "S"},
        {"ks_nordschleife", "KN"},
        {"Феррари", "Ф"},
        {"  (old) porsche", "OP"},
        {"-- 911 --", "911"},
        {"#1 car", "CAR"},  // a word that starts with no letter or digit is passed over
        {"", ""},
        {"???", ""},
        {"\xff\xfe", ""},  // not UTF-8
    };
    for (const Case& c : k_cases)
        EXPECT_EQ(placeholder_initials(c.name), c.initials) << c.name;
}

TEST(Placeholder, HueIsTheSameForANameAndDiffersBetweenNames) {
    EXPECT_EQ(placeholder_hue("Nürburgring"), placeholder_hue("Nürburgring"));
    EXPECT_NE(placeholder_hue("Ferrari 458"), placeholder_hue("Porsche 911"));
    const Colour c = placeholder_hue("Monza");
    EXPECT_EQ(c.a, 255);
    // Strong enough to tell apart once blended into the background.
    EXPECT_GT(std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}), 80);
}

}  // namespace
}  // namespace vd::kit
