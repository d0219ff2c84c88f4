/*
 * Tests the JSON layer two ways: whole documents go through parse(), while one test drives a
 * Reader call by call. The tree and merge tests write their Value back in compact style, so a
 * single string comparison covers member order, repeats and number texts together. The reject
 * table asserts only that parsing fails; error wording is checked by fragment in two other tests.
 */
#include "json/reader.h"

#include <gtest/gtest.h>

#include <string>

#include "json/value.h"
#include "json/writer.h"

namespace vd::json {
namespace {

// The outermost array opens first, so nested(2) gives [[]].
std::string nested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

TEST(JsonReader, AcceptsStrictJson) {
    const char* good[] = {
        "null",
        " true ",
        "false",
        "0",
        "-0",
        "-1.5e+10",
        "1E-2",
        "\"\"",
        "\"\\u00e9\\ud83c\\udfc1\\/\"",
        "[]",
        "{}",
        "{\"a\":[1,{\"b\":null}]}",
        "\t\r\n[1 , 2]\n",
        "\"caf\xC3\xA9\"",
    };
    for (const char* text : good)
        EXPECT_TRUE(parse(text).has_value()) << text;
    // 127 levels pass here and 128 fail in the next test, pinning the default depth limit from
    // both sides.
    EXPECT_TRUE(parse(nested(127)).has_value());
}

TEST(JsonReader, RejectsEverythingElse) {
    const std::string rejected[] = {
        "",
        "   ",
        "\xEF\xBB\xBF{}",  // byte-order mark
        "[1,]",
        "{\"a\":1,}",
        "[,1]",
        "{} x",
        "{}{}",
        "01",
        "1.",
        ".5",
        "+1",
        "1e",
        "NaN",
        "Infinity",
        "nul",
        "True",
        "'a'",
        "{a:1}",
        "{\"a\" 1}",
        "[1 2]",
        "// note\n{}",
        "\"tab\there\"",
        "\"bad \\x escape\"",
        "\"\\ud800\"",         // lone leading surrogate
        "\"\\udc00\"",         // lone trailing surrogate
        "\"\\ud800\\u0041\"",  // leading surrogate without its trail
        "\"\xC3(\"",           // invalid UTF-8 inside a string
        "\"\xED\xA0\x80\"",    // encoded surrogate
        "\"open",
        "\xC3\xA9",
        "[1]\v",
        nested(128),
    };
    for (const auto& text : rejected)
        EXPECT_FALSE(parse(text).has_value()) << text;
}

TEST(JsonReader, ErrorsTellWhere) {
    auto e = parse("{\n  \"a\": tru\n}");
    ASSERT_FALSE(e);
    EXPECT_NE(e.error().text.find("line 2"), std::string::npos) << e.error().text;
}

TEST(JsonReader, TreeKeepsOrderRepeatsAndNumberTexts) {
    // The long number is 2^64, one more than an unsigned 64-bit integer holds; it and the trailing
    // zero of 1.50 survive because the tree keeps each number's text.
    auto v = parse(R"({"b":1,"a":-0,"b":[1.50,18446744073709551616],"s":"x\"y"})");
    ASSERT_TRUE(v);
    const auto& members = v->as_object();
    ASSERT_EQ(members.size(), 4u);
    EXPECT_EQ(members[0].key, "b");
    EXPECT_EQ(members[1].value.number_text(), "-0");
    EXPECT_EQ(members[2].value.as_array()[0].number_text(), "1.50");
    // Both members named b stay in the list, and find() returns the first one.
    EXPECT_EQ(v->find("b")->number_text(), "1");
    EXPECT_EQ(v->find("s")->as_string(), "x\"y");
    EXPECT_EQ(v->find("zz"), nullptr);

    Writer w(Style::Compact);
    w.value(*v);
    EXPECT_EQ(*w.finish(), R"({"b":1,"a":-0,"b":[1.50,18446744073709551616],"s":"x\"y"})");
}

TEST(JsonReader, PullReadingAndSkipping) {
    Reader r(R"({"skip":{"deep":[1,{"x":"y"}]},"n":5})");
    ASSERT_TRUE(r.begin_object());
    auto k = r.next_key();
    ASSERT_TRUE(k && *k);
    EXPECT_EQ(**k, "skip");
    // The value has to be consumed before the next key is read; skip() passes the whole nested
    // object at once.
    ASSERT_TRUE(r.skip());
    k = r.next_key();
    EXPECT_EQ(**k, "n");
    EXPECT_EQ(*r.number(), "5");
    k = r.next_key();
    ASSERT_TRUE(k);
    // The Result succeeded but its optional is empty: the closing brace was read.
    EXPECT_FALSE(*k);
    EXPECT_TRUE(r.finish());

    Reader wrong("\"text\"");
    EXPECT_NE(wrong.boolean().error().text.find("invalid type: string"), std::string::npos);
}

TEST(JsonValue, MergeKeepsUnknownMembersInTheirPlace) {
    auto kept =
        *parse(R"({"x":0,"known":1,"extra":{"k":true},"nested":{"a":1,"mine":2,"z":3},"list":[1,2]})");
    auto fresh = *parse(R"({"known":10,"nested":{"a":11},"list":[3],"new":null})");
    // Nested objects merge member by member, so mine and z survive beside the new a, while the
    // list is replaced whole and new goes last.
    auto merged = merge(kept, fresh);
    Writer w(Style::Compact);
    w.value(merged);
    EXPECT_EQ(
        *w.finish(),
        R"({"x":0,"known":10,"extra":{"k":true},"nested":{"a":11,"mine":2,"z":3},"list":[3],"new":null})");
    // Where either side is not an object, the fresh value wins whole.
    EXPECT_EQ(merge(*parse("[1]"), fresh), fresh);
    EXPECT_EQ(merge(kept, *parse("[]")), *parse("[]"));
}

}  // namespace
}  // namespace vd::json
