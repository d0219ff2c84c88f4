#include "base/text.h"

#include <gtest/gtest.h>

#include <string>

namespace vd {
namespace {

TEST(Text, Utf8Validity) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain ascii", true},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8F\x81", true},  // é € 🏁
        {"\xF4\x8F\xBF\xBF", true},                           // U+10FFFF
        {"\xC0\xAF", false},                                  // overlong '/'
        {"\xE0\x80\xAF", false},                              // overlong
        {"\xED\xA0\x80", false},                              // surrogate
        {"\xF4\x90\x80\x80", false},                          // above U+10FFFF
        {"\xC3", false},                                      // cut short
        {"\x80", false},                                      // lone continuation
        {"\xFF", false},
        {std::string("a\0b", 3), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.bytes;
}

TEST(Text, LossyReplacesEachMaximalBadSubsequenceOnce) {
    const std::string fffd = "\xEF\xBF\xBD";
    EXPECT_EQ(utf8_lossy("ok"), "ok");
    EXPECT_EQ(utf8_lossy("a\xFF"
                         "b"),
              "a" + fffd + "b");
    // A truncated three-byte sequence is one replacement, not two.
    EXPECT_EQ(utf8_lossy("a\xE2\x82"
                         "b"),
              "a" + fffd + "b");
    // A surrogate's lead cannot start a valid sequence with 0xA0, so each byte is its own replacement.
    EXPECT_EQ(utf8_lossy("\xED\xA0\x80"), fffd + fffd + fffd);
    EXPECT_EQ(utf8_lossy("\xC3\xA9\xC3"), "\xC3\xA9" + fffd);
    EXPECT_TRUE(is_valid_utf8(utf8_lossy("\xF0\x9F\x8F")));
}

// Split anywhere into two or three pieces, bytes mend as they do whole: a character cut by a piece's end,
// good or not, is decided only with the bytes after it.
TEST(Text, MendingInPiecesMatchesMendingWhole) {
    const std::string texts[] = {
        "a\xFF"
        "b\xE2\x82"
        "c\xED\xA0\x80\xC3\xA9\xC3",
        "\xF0\x9F\x8F\x81\xF0\x9F\x8F\xE2\x82\xAC\xF4\x90\x80\x80\xC0\xAF\xE0\x80\xE0\xA0",
        "\xC3\xA9\xCE\xA3\xE6\x97\xA5\xF0\x90\x90\x80",
    };
    for (const std::string& text : texts) {
        const std::string whole = utf8_lossy(text);
        for (std::size_t a = 0; a <= text.size(); ++a) {
            for (std::size_t b = a; b <= text.size(); ++b) {
                Utf8Mender mender;
                std::string got = mender.take(text.substr(0, a), false);
                got += mender.take(text.substr(a, b - a), false);
                got += mender.take(text.substr(b), true);
                ASSERT_EQ(got, whole) << "pieces end at " << a << " and " << b << " of " << text.size();
            }
        }
    }
}

TEST(Text, TrimUsesUnicodeWhiteSpace) {
    EXPECT_EQ(trim(" \t\r\n x y \n"), "x y");
    // Of the other ASCII controls, only vertical tab and form feed are white space.
    EXPECT_EQ(trim("\v\f\x1Cx\x1F\x7F\f"), "\x1Cx\x1F\x7F");
    // NBSP, ideographic space, line separator, NEL are white space; zero-width space is not.
    EXPECT_EQ(trim("\xC2\xA0\xE3\x80\x80x\xE2\x80\xA8\xC2\x85"), "x");
    EXPECT_EQ(trim("\xE2\x80\x8Bx"), "\xE2\x80\x8Bx");
    EXPECT_EQ(trim("   "), "");
    EXPECT_EQ(trim(""), "");
    EXPECT_EQ(trim_start("  a "), "a ");
    EXPECT_EQ(trim_end("  a "), "  a");
    // Ill-formed bytes stop the trim and are kept as they are.
    EXPECT_EQ(trim(" \xA0 "), "\xA0");
}

TEST(Text, FullCaseMapping) {
    EXPECT_EQ(to_upper("stra\xC3\x9F"
                       "e"),
              "STRASSE");
    EXPECT_EQ(to_lower("\xC3\x89"
                       "COLE"),
              "\xC3\xA9"
              "cole");
    // Not a Turkish dotless i, whatever the machine's locale says.
    EXPECT_EQ(to_upper("i"), "I");
    EXPECT_EQ(to_lower("I"), "i");
    EXPECT_EQ(to_upper("\xC3\xA5land 2"), "\xC3\x85LAND 2");
    EXPECT_EQ(to_upper(""), "");
    EXPECT_EQ(to_lower("A\xFF"), "a\xEF\xBF\xBD");
}

TEST(Text, ByteOrderPutsPrefixFirstAndHighBytesLast) {
    EXPECT_TRUE(compare_bytes("abc", "abd") < 0);
    EXPECT_TRUE(compare_bytes("ab", "abc") < 0);
    EXPECT_TRUE(compare_bytes("Z", "a") < 0);
    EXPECT_TRUE(compare_bytes("\xC3\xA9", "z") > 0);  // é after every ASCII letter
    EXPECT_TRUE(compare_bytes("x", "x") == 0);
}

}  // namespace
TEST(Text, HtmlEntitiesDecodeOnceAndOnlyWhenWhole) {
    struct Case {
        std::string_view text, want;
    } cases[] = {
        {"Alfa Romeo&#39;s 155 &amp; the &quot;DTM&quot;", "Alfa Romeo's 155 & the \"DTM\""},
        {"&lt;b&gt; &apos;x&apos;&nbsp;y", "<b> 'x'\u00A0y"},
        {"&#x2019; &#X1F3C1; &#233;", "\u2019 \U0001F3C1 \u00e9"},
        {"&amp;lt; stays &lt;", "&lt; stays <"},  // decoded once, never twice
        {"R&D &amp R&amp;D", "R&D &amp R&D"},     // no ";": as written
        {"&copy; &#0; &#xD800; &#x110000; &#; &#x; &#12a;",
         "&copy; &#0; &#xD800; &#x110000; &#; &#x; &#12a;"},
        {"&#00000000000065;", "&#00000000000065;"},  // too long to be a reference
        {"trailing &", "trailing &"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decode_html_entities(c.text), c.want) << c.text;
}

}  // namespace vd
