/*
 * Pins down the number routines at their edges: which texts are refused, and what comes back at
 * and just past the limits of each type. Refused texts run through loops that print the offending
 * one when a check fails. The tests share no state and can run in any order.
 */
#include "base/number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace vd {
namespace {

TEST(Number, IntegersAreStrict) {
    EXPECT_EQ(parse_int<std::uint32_t>("4294967295"), 4294967295u);
    EXPECT_EQ(parse_int<std::uint32_t>("4294967296"), std::nullopt);
    EXPECT_EQ(parse_int<std::uint8_t>("255"), 255);
    // 256 fits the 64-bit parser and is refused only by the narrower check in parse_int, while the
    // 2^64 below already fails inside parse_u64.
    EXPECT_EQ(parse_int<std::uint8_t>("256"), std::nullopt);
    EXPECT_EQ(parse_int<std::uint64_t>("18446744073709551615"), UINT64_MAX);
    EXPECT_EQ(parse_int<std::uint64_t>("18446744073709551616"), std::nullopt);
    EXPECT_EQ(parse_int<std::uint32_t>("+7"), 7u);
    EXPECT_EQ(parse_int<std::uint32_t>("007"), 7u);
    EXPECT_EQ(parse_int<std::int64_t>("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(parse_int<std::int64_t>("9223372036854775808"), std::nullopt);
    EXPECT_EQ(parse_int<std::int32_t>("-12"), -12);
    // "-0" is refused although its value would fit, because the unsigned parser knows no minus at
    // all.
    for (const char* bad : {"", "-0", "-1", " 1", "1 ", "1.0", "1e2", "0x10", "+", "++1", "+-1", "1_000"})
        EXPECT_EQ(parse_int<std::uint32_t>(bad), std::nullopt) << bad;
    // "-+1" and "+-1" fail by different routes: parse_i64 refuses a leftover '+' itself, and a
    // leftover '-' is no digit to parse_u64.
    for (const char* bad : {"", "-", "--1", "-+1", "+-1", "1-"})
        EXPECT_EQ(parse_int<std::int32_t>(bad), std::nullopt) << bad;
}

TEST(Number, FloatsTakeTheStandardSyntaxAndWords) {
    EXPECT_EQ(parse_f64("2.5"), 2.5);
    EXPECT_EQ(parse_f64("-2.5e-3"), -0.0025);
    EXPECT_EQ(parse_f64("+1."), 1.0);
    EXPECT_EQ(parse_f64(".5"), 0.5);
    EXPECT_EQ(parse_f64("1E3"), 1000.0);
    EXPECT_EQ(parse_f64("inf"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(parse_f64("-Infinity"), -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(*parse_f64("NaN")));
    // -0.0 equals 0.0, so only the sign bit can show that the minus was kept.
    EXPECT_TRUE(std::signbit(*parse_f64("-0.0")));
    // Beyond the range: the nearest value, as a rounding would give.
    EXPECT_EQ(parse_f64("1e400"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(parse_f64("-1e400"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(parse_f64("1e-400"), 0.0);
    // The exponent's digits stop being added up long before the end, and the capped value is still
    // negative enough to give zero.
    EXPECT_EQ(parse_f64("0.000001e-999999999999999999999"), 0.0);
    // 1e39 is an ordinary double, but lies above the float range, which ends near 3.4e38.
    EXPECT_EQ(parse_f32("1e39"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(parse_f32("0.1"), 0.1f);
    // "infin" shows that the words must match whole, and "1,5" that a comma is no decimal point.
    for (const char* bad :
         {"", ".", "e5", "1e", "1e+", " 1", "1 ", "1,5", "0x1p3", "nan(1)", "infin", "--1", "1.2.3"})
        EXPECT_EQ(parse_f64(bad), std::nullopt) << bad;
}

TEST(Number, NarrowingToF32RoundsAndOverflowsToInfinity) {
    EXPECT_EQ(narrow_to_f32(1e39), std::numeric_limits<float>::infinity());
    EXPECT_EQ(narrow_to_f32(-1e39), -std::numeric_limits<float>::infinity());
    // This decimal lies slightly above the largest float but below the halfway point, so it comes
    // down to the maximum.
    EXPECT_EQ(narrow_to_f32(3.4028235e38), std::numeric_limits<float>::max());
    EXPECT_EQ(narrow_to_f32(0x1.fffffefp+127), std::numeric_limits<float>::max());
    // Exactly halfway, the tie goes up to infinity; the line above sits just under it.
    EXPECT_EQ(narrow_to_f32(0x1.ffffffp+127), std::numeric_limits<float>::infinity());
    EXPECT_EQ(narrow_to_f32(0.1), 0.1f);
}

TEST(Number, SaturatingCasts) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(saturating_cast<std::int64_t>(std::nan("")), 0);
    // Truncation goes toward zero; rounding down would give -3.
    EXPECT_EQ(saturating_cast<std::int64_t>(-2.9), -2);
    EXPECT_EQ(saturating_cast<std::int64_t>(1e300), INT64_MAX);
    EXPECT_EQ(saturating_cast<std::int64_t>(-inf), INT64_MIN);
    // 2^63 is the first value out of range, so the upper bound has to be tested with >= for this
    // to saturate.
    EXPECT_EQ(saturating_cast<std::int64_t>(9223372036854775807.0), INT64_MAX);  // rounds to 2^63
    EXPECT_EQ(saturating_cast<std::uint8_t>(300.0f), 255);
    EXPECT_EQ(saturating_cast<std::uint8_t>(-1.0f), 0);
    EXPECT_EQ(saturating_cast<std::uint64_t>(inf), UINT64_MAX);
    // Above the maximum but below maximum + 1, so this one is truncated rather than saturated.
    EXPECT_EQ(saturating_cast<std::uint32_t>(4294967295.5), 4294967295u);
    EXPECT_EQ(saturating_cast<std::int32_t>(-2147483648.7), INT32_MIN);
}

TEST(Number, ThousandsAreGroupedByCommas) {
    // Six digits check that no comma leads, and the largest value that a first group of two digits
    // comes out right.
    for (const auto& [n, text] : std::vector<std::pair<std::uint64_t, std::string>>{
             {0, "0"},
             {999, "999"},
             {1000, "1,000"},
             {36680, "36,680"},
             {100000, "100,000"},
             {1234567, "1,234,567"},
             {18446744073709551615u, "18,446,744,073,709,551,615"}}) {
        EXPECT_EQ(grouped(n), text);
    }
}

}  // namespace
}  // namespace vd
