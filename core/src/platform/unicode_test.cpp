#include "platform/unicode.h"

#include <gtest/gtest.h>

// Linux answers from ICU and Windows from tables made out of it: these cases hold both to the same
// answers where a table could go wrong (multi-character mappings, context, ranges).
namespace vd::platform {
namespace {

TEST(Unicode, CaseMappingIsFullAndKnowsTheFinalSigma) {
    struct Case {
        const char* in;
        const char* upper;
        const char* lower;
    };
    const Case cases[] = {
        {"stra\xC3\x9F"
         "e",
         "STRASSE",
         "stra\xC3\x9F"
         "e"},
        // U+0130 lower-cases to i + combining dot above, U+FB03 upper-cases to three letters.
        {"\xC4\xB0", "\xC4\xB0", "i\xCC\x87"},
        {"\xEF\xAC\x83", "FFI", "\xEF\xAC\x83"},
        // Capital sigma: final at the end of a word (also before a case-ignorable mark), else medial.
        {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3",
         "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"},
        {"\xCE\xA3\xCE\x91", "\xCE\xA3\xCE\x91", "\xCF\x83\xCE\xB1"},
        {"\xCE\xA3", "\xCE\xA3", "\xCF\x83"},
        {"\xCE\x91\xCE\xA3'. x", "\xCE\x91\xCE\xA3'. X", "\xCE\xB1\xCF\x82'. x"},
        // Outside the basic plane: Deseret.
        {"\xF0\x90\x90\xA8", "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},
        {"Ab1 \xE2\x82\xAC", "AB1 \xE2\x82\xAC", "ab1 \xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(to_upper_case(c.in), c.upper) << c.in;
        EXPECT_EQ(to_lower_case(c.in), c.lower) << c.in;
    }
}

TEST(Unicode, WhiteSpaceIsTheUnicodeProperty) {
    for (char32_t c : {U'\t', U'\n', U'\v', U'\f', U'\r', U' ', U'\u0085', U'\u00A0', U'\u1680', U'\u2000',
                       U'\u200A', U'\u2028', U'\u2029', U'\u202F', U'\u205F', U'\u3000'})
        EXPECT_TRUE(is_white_space(c)) << static_cast<unsigned>(c);
    for (char32_t c : {U'\0', U'x', U'\u200B', U'\u2060', U'\uFEFF', U'\u180E', U'\U0010FFFF'})
        EXPECT_FALSE(is_white_space(c)) << static_cast<unsigned>(c);
}

TEST(Unicode, LettersAndDigitsOfAnyScript) {
    const char32_t yes[] = {U'a', U'Z', U'0', U'9', 0x00E9, 0x00DF, 0x0416, 0x05D0, 0x4E2D};
    const char32_t no[] = {U' ', U'_', U'-', U'.', U':', U'/', U'\\', U'(', 0x2014, 0x00A0, 0x20AC, 0x0000};
    for (char32_t c : yes)
        EXPECT_TRUE(is_letter_or_digit(c)) << static_cast<unsigned>(c);
    for (char32_t c : no)
        EXPECT_FALSE(is_letter_or_digit(c)) << static_cast<unsigned>(c);
}

}  // namespace
}  // namespace vd::platform
