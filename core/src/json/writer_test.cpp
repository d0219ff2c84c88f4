/*
 * Checks the writer by itself, call by call, against exact text: number layout, escaping, the two
 * styles and failure. Each check uses a new Writer, because finish gives its text away.
 */
#include "json/writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json/value.h"

namespace vd::json {
namespace {

TEST(JsonWriter, FloatTextIsShortestAndLaidOutByExponent) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float value;
        const char* text;
    };
    // The pairs 0.000001 and 1e-7, and 1e12 and 1e13, lie on either side of the change between
    // plain and exponent notation. The smallest denormal needs one digit only, since no other
    // float is nearer to 1e-45.
    const Case cases[] = {
        {26.0f, "26.0"},
        {200.0f, "200.0"},
        {27.5f, "27.5"},
        {0.5f, "0.5"},
        {0.1f, "0.1"},
        {0.000001f, "0.000001"},
        {1e-7f, "1e-7"},
        {1.5e-7f, "1.5e-7"},
        {2.5e-10f, "2.5e-10"},
        {1e12f, "1000000000000.0"},
        {1e13f, "1e+13"},
        {1.5e13f, "1.5e+13"},
        {16777216.0f, "16777216.0"},
        {123456.7f, "123456.7"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {0.0f, "0.0"},
        {-0.0f, "-0.0"},
        {-5.0f, "-5.0"},
        {-0.00025f, "-0.00025"},
    };
    for (const auto& c : cases) {
        Writer w(Style::Compact);
        w.number(c.value);
        EXPECT_EQ(*w.finish(), c.text) << c.text;
    }
    for (float v : {std::numeric_limits<float>::quiet_NaN(), inf, -inf}) {
        Writer w(Style::Compact);
        w.number(v);
        EXPECT_EQ(*w.finish(), "null");
    }
    // These literals are doubles and pick the double overload. Taken from a float, 0.1 would need
    // many more digits as a double.
    EXPECT_EQ(float_text(0.1), "0.1");
    EXPECT_EQ(float_text(1e100), "1e+100");
}

TEST(JsonWriter, EscapesOnlyQuoteBackslashAndControls) {
    Writer w(Style::Compact);
    // The length of 18 is given because the constructor would otherwise stop at the NUL. Count
    // again when changing the literal.
    w.string(std::string("\"\\/\b\t\n\f\r\x01\x1f\x7f caf\xC3\xA9\0", 18));  // NUL included
    // The slash, DEL and the accented letter come out as they went in.
    EXPECT_EQ(*w.finish(), "\"\\\"\\\\/\\b\\t\\n\\f\\r\\u0001\\u001f\x7f caf\xC3\xA9\\u0000\"");

    Writer lossy(Style::Compact);
    lossy.string("a\xFF");
    EXPECT_EQ(*lossy.finish(), "\"a\xEF\xBF\xBD\"");
}

TEST(JsonWriter, PrettyAndCompactLayouts) {
    auto write = [](Style style) {
        Writer w(style);
        w.begin_object();
        w.key("a");
        // The type is spelled out because a plain int would convert equally well to both overloads
        // and not compile.
        w.integer(std::uint64_t{1});
        w.key("list");
        w.begin_array();
        w.integer(std::int64_t{-2});
        // An empty object as an array element: it gets its own line, but no break between its
        // braces.
        w.begin_object();
        w.end_object();
        w.end_array();
        w.key("empty");
        w.begin_array();
        w.end_array();
        w.key("inner");
        w.begin_object();
        w.key("b");
        w.null();
        w.end_object();
        w.end_object();
        return *w.finish();
    };
    EXPECT_EQ(write(Style::Pretty),
              "{\n"
              "  \"a\": 1,\n"
              "  \"list\": [\n"
              "    -2,\n"
              "    {}\n"
              "  ],\n"
              "  \"empty\": [],\n"
              "  \"inner\": {\n"
              "    \"b\": null\n"
              "  }\n"
              "}");
    EXPECT_EQ(write(Style::Compact), R"({"a":1,"list":[-2,{}],"empty":[],"inner":{"b":null}})");
}

TEST(JsonWriter, FailureDropsTheText) {
    Writer w;
    w.begin_object();
    w.fail("first");
    w.fail("second");
    // The object is still open, which does not matter: finish looks at the error before the text.
    EXPECT_EQ(w.finish().error().text, "first");
}

}  // namespace
}  // namespace vd::json
