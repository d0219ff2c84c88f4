#include "games/assetto_corsa/formats/vdf.h"

#include <gtest/gtest.h>

namespace vd::ac {
namespace {

TEST(Vdf, ReadsWhatSteamWrites) {
    // CRLF, tabs, a comment, escapes, a bare word, a platform tag, a nested block and a key written twice.
    std::string text =
        "\xEF\xBB\xBF\"users\"\r\n{\r\n"
        "\t// written by Steam\r\n"
        "\t\"7656\"\r\n\t{\r\n"
        "\t\t\"PersonaName\"\t\t\"Say \\\"hi\\\"\"\r\n"
        "\t\t\"Path\"\t\t\"D:\\\\Steam\\\\x\"\r\n"
        "\t\t\"Odd\"\t\t\"C:\\Games\"\r\n"
        "\t\tBare\t\tword [$WIN32]\r\n"
        "\t\t\"Note\"\t\t\"two\\nlines\\tend\"\r\n"
        "\t\t\"k\"\t\t\"first\"\r\n\t\t\"k\"\t\t\"second\"\r\n"
        "\t}\r\n}\r\n";
    auto tree = parse_vdf(text);
    ASSERT_TRUE(tree) << tree.error().text;
    ASSERT_EQ(tree->children.size(), 1u);
    const VdfNode* user = tree->children[0].find("7656");
    ASSERT_TRUE(user && user->is_block);
    EXPECT_EQ(user->find("PersonaName")->text, "Say \"hi\"");
    EXPECT_EQ(user->find("Path")->text, "D:\\Steam\\x");
    EXPECT_EQ(user->find("Odd")->text, "C:\\Games");
    EXPECT_EQ(user->find("Bare")->text, "word");
    EXPECT_EQ(user->find("Note")->text, "two\nlines\tend");
    ASSERT_EQ(user->children.size(), 7u);
    EXPECT_EQ(user->children[5].text, "first");
    EXPECT_EQ(user->children[6].text, "second");
}

TEST(Vdf, RefusesBrokenStructure) {
    const char* cases[] = {
        "\"a\" { \"b\" \"c\"",      // block never closed
        "\"a\" { \"b\" \"c\" } }",  // a brace too many
        "\"a\" { \"b\" }",          // key without value
        "\"a\"",                    // key at the end
        "{ \"b\" \"c\" }",          // block without a name
        "\"a\" \"unterminated",     // text never closed
        "\"a\" { \"b\" \"c\\\" }",  // the escaped quote does not close it
    };
    for (const char* text : cases)
        EXPECT_FALSE(parse_vdf(text)) << text;
}

TEST(Vdf, BoundsNesting) {
    std::string deep;
    for (std::size_t i = 0; i <= k_vdf_depth_limit; ++i)
        deep += "\"k\" { ";
    for (std::size_t i = 0; i <= k_vdf_depth_limit; ++i)
        deep += "} ";
    EXPECT_FALSE(parse_vdf(deep));
    // Far deeper than the limit, unclosed, must end quickly with an error rather than exhaust the stack.
    std::string hostile;
    for (int i = 0; i < 200000; ++i)
        hostile += "k{";
    EXPECT_FALSE(parse_vdf(hostile));
    EXPECT_TRUE(parse_vdf(""));
    EXPECT_TRUE(parse_vdf("// only a comment"));
}

}  // namespace
}  // namespace vd::ac
