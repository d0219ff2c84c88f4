/*
 * Checks how a binary racing line becomes a closed outline in the unit square, and how layouts
 * that share a name are told apart. The outline tests build their files in memory with
 * `fast_lane`, mostly from the points of `circle`, and then vary the version, the declared count
 * or the length. The expected sizes follow from the sampling step, which is the number of finite
 * points divided by 360 and rounded up, plus one repeated point that closes the line.
 */
#include "games/assetto_corsa/tracks.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace vd::ac {
namespace {

// Writes the lowest byte first, whatever the byte order of the machine: 7 becomes 07 00 00 00.
void put_u32(std::string& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((v >> shift) & 0xffu);
}

// A fast_lane.ai with the given (x, z) points; `declared` overrides the record count in the header.
std::string fast_lane(const std::vector<OutlinePoint>& points, std::uint32_t version = 7,
                      std::optional<std::int32_t> declared = std::nullopt) {
    std::string out;
    put_u32(out, version);
    put_u32(out, static_cast<std::uint32_t>(declared.value_or(static_cast<std::int32_t>(points.size()))));
    // These two words fill the header up to its 16 bytes; the reader does not look at them.
    put_u32(out, 0);
    put_u32(out, 0);
    // Each record is five words, 20 bytes, with x at offset 0 and z at offset 8.
    for (const auto& p : points) {
        put_u32(out, std::bit_cast<std::uint32_t>(p.x));
        put_u32(out, std::bit_cast<std::uint32_t>(12.5f));  // height: not part of the map
        put_u32(out, std::bit_cast<std::uint32_t>(p.z));
        put_u32(out, 0);
        put_u32(out, 0);
    }
    return out;
}

std::vector<OutlinePoint> circle(std::size_t n) {
    std::vector<OutlinePoint> points;
    for (std::size_t i = 0; i < n; ++i) {
        const double a = 2 * 3.14159265358979 * static_cast<double>(i) / static_cast<double>(n);
        // The shape is an ellipse 800 wide and 200 high, which is where the expected aspect of 4
        // comes from.
        points.push_back({static_cast<float>(400 * std::cos(a)), static_cast<float>(100 * std::sin(a))});
    }
    return points;
}

TEST(FastLaneOutline, SamplesAtMost360PointsAndClosesTheLine) {
    // For 361 records the step is 2, which keeps 181 points, and the closing one makes 182. For
    // 1000 the step is 3, so 334 + 1 = 335.
    const std::pair<std::size_t, std::size_t> counts[] = {{3, 4}, {360, 361}, {361, 182}, {1000, 335}};
    for (const auto& [records, expected] : counts) {
        const TrackOutline outline = outline_from_fast_lane(fast_lane(circle(records)));
        ASSERT_EQ(outline.points.size(), expected) << records;
        EXPECT_EQ(outline.points.back(), outline.points.front());
        for (const auto& p : outline.points) {
            EXPECT_TRUE(p.x >= 0 && p.x <= 1 && p.z >= 0 && p.z <= 1) << p.x << "," << p.z;
        }
        // Three points do not reach the full width and height of the ellipse, so their aspect is
        // not 4.
        if (records >= 360) {
            EXPECT_NEAR(outline.aspect, 4.0f, 0.01f) << records;
        }
    }
    // The first point of a circle is its right-most one, half-way up.
    const TrackOutline outline = outline_from_fast_lane(fast_lane(circle(1000)));
    EXPECT_FLOAT_EQ(outline.points[0].x, 1.0f);
    // Its z is 0 in a range of -100 to 100, which scales to 0.5.
    EXPECT_NEAR(outline.points[0].z, 0.5f, 1e-6);
}

TEST(FastLaneOutline, GivesNothingForUnusableFiles) {
    const std::string good = fast_lane(circle(10));
    // Every case has to end in a default outline: no points and an aspect of 1. The good file is
    // 16 + 10 * 20 = 216 bytes long, so cutting one byte leaves the last record incomplete. The
    // huge count checks that the size sum does not wrap in 32 bits.
    const std::string cases[] = {
        "",
        good.substr(0, 15),
        fast_lane(circle(10), 6),              // another format version
        fast_lane(circle(2)),                  // too few points for a line
        fast_lane(circle(10), 7, 0),           // no records
        fast_lane(circle(10), 7, -4),          // a negative count
        good.substr(0, good.size() - 1),       // shorter than its records
        fast_lane(circle(10), 7, 0x7fffffff),  // 2^31 - 1 records declared, 10 there
        fast_lane(circle(10), 7, std::numeric_limits<std::int32_t>::min()),
    };
    for (const auto& bytes : cases) {
        const TrackOutline outline = outline_from_fast_lane(bytes);
        EXPECT_TRUE(outline.points.empty()) << bytes.size();
        EXPECT_EQ(outline.aspect, 1.0f);
    }
    // Bytes after the records do not matter.
    EXPECT_EQ(outline_from_fast_lane(good + "trailing").points.size(), 11u);
}

TEST(FastLaneOutline, DropsPointsThatAreNotFiniteBeforeSampling) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    std::vector<OutlinePoint> points = circle(360);
    // Each insertion shifts the points behind it, but no original point is overwritten, so all 360
    // remain.
    points.insert(points.begin() + 10, {nan, 1.0f});
    points.insert(points.begin() + 20, {1.0f, inf});
    points.insert(points.begin() + 30, {-inf, -inf});
    // 363 records, 360 usable: every usable point is kept, none of the others.
    const TrackOutline outline = outline_from_fast_lane(fast_lane(points));
    // Had the step been worked out from 363 records it would be 2, and about half of the points
    // would be missing.
    ASSERT_EQ(outline.points.size(), 361u);
    for (const auto& p : outline.points)
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.z));
    EXPECT_NEAR(outline.aspect, 4.0f, 0.01f);

    // Two usable points are not a line.
    EXPECT_TRUE(outline_from_fast_lane(fast_lane({{0, 0}, {nan, nan}, {5, 5}})).points.empty());
}

TEST(FastLaneOutline, StaysInTheUnitSquareAtTheEndsOfTheFloatRange) {
    constexpr float big = 3e38f;
    // The box is 6e38 wide, more than a float can hold, so the scaling has to happen in double.
    // The second point gives x = 6e38 / 6e38 = 1 and z = (1 + 3e38) / 6e38, which rounds to 0.5.
    const TrackOutline outline =
        outline_from_fast_lane(fast_lane({{-big, 0}, {big, 1}, {0, -big}, {0, big}}));
    ASSERT_EQ(outline.points.size(), 5u);
    EXPECT_EQ(outline.points[1], (OutlinePoint{1.0f, 0.5f}));
    EXPECT_EQ(outline.aspect, 1.0f);
    const TrackOutline thin = outline_from_fast_lane(fast_lane({{-big, 0}, {big, 0}, {0, 0}}));
    // The height is 0 and is raised to 0.001, so the ratio would be 6e41; it is capped at the
    // largest float.
    EXPECT_EQ(thin.aspect, std::numeric_limits<float>::max());
}

TEST(FastLaneOutline, PointsOnOneSpotGiveTheCornerAndASquare) {
    // Both extents are raised to the same minimum of 0.001, which avoids dividing 0 by 0 and makes
    // the aspect 1.
    const TrackOutline outline = outline_from_fast_lane(fast_lane({{7, -3}, {7, -3}, {7, -3}, {7, -3}}));
    ASSERT_EQ(outline.points.size(), 5u);
    for (const auto& p : outline.points)
        EXPECT_EQ(p, (OutlinePoint{0, 0}));
    EXPECT_EQ(outline.aspect, 1.0f);
}

TEST(LayoutNames, SharedNamesGetTheirLayoutAndAllAreSortedByName) {
    auto entry = [](std::string layout, std::string name) {
        TrackEntry e;
        e.id = "ks_track";
        e.layout = std::move(layout);
        e.name = std::move(name);
        return e;
    };
    std::vector<TrackEntry> entries = {
        entry("layout_national_2019", "Circuit"),
        entry("drift", "Bowl"),
        entry("layout_gp", "Circuit"),
        entry("b_layout_x", "Zeta"),
        entry("c", "Zeta"),
        entry("layout_", "Ab"),
        entry("a", "A"),
    };
    name_and_sort_layouts(entries);
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.push_back(e.name);
    // "Ab" occurs once, so its layout is not added. In "b_layout_x" the prefix is not at the start
    // and stays. The sort runs on the finished names, which puts "gp" before "national 2019".
    EXPECT_EQ(names, (std::vector<std::string>{"A", "Ab", "Bowl", "Circuit \u2014 gp",
                                               "Circuit \u2014 national 2019", "Zeta \u2014 b layout x",
                                               "Zeta \u2014 c"}));
    EXPECT_EQ(layout_label("Layout_GP"), "Layout GP");  // only the exact lower-case prefix goes
    EXPECT_EQ(layout_label("layout_"), "");
}

}  // namespace
}  // namespace vd::ac
