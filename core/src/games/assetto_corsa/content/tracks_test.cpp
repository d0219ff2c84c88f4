/*
 * Checks the two halves of track reading: tracing a map outline from the bytes of an AI line, and
 * turning ui folders into sorted layout entries. The outline tests build their input in memory
 * with small byte writers, so each can break one property of the format at a time. The folder
 * tests write a tree to a temporary folder and read it back, comparing the path-based reader with
 * the one that works inside an open folder. The last test joins both halves, using point counts to
 * tell which line file was picked.
 */
#include "games/assetto_corsa/content/tracks.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/fake/temp_folder.h"

namespace vd::ac {
namespace {

// Writes the low byte first whatever the machine, which is the order the reader expects.
void put_u32(std::string& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((v >> shift) & 0xffu);
}

// A fast_lane.ai with the given (x, z) points; `declared` overrides the record count in the header.
std::string fast_lane(const std::vector<OutlinePoint>& points, std::uint32_t version = 7,
                      std::optional<std::int32_t> declared = std::nullopt) {
    // The layout must match the reader's: a 16-byte header with the version at 0 and the record
    // count at 4, then 20-byte records with x at 0 and z at 8. The other words are filler the
    // reader skips.
    std::string out;
    put_u32(out, version);
    put_u32(out, static_cast<std::uint32_t>(declared.value_or(static_cast<std::int32_t>(points.size()))));
    put_u32(out, 0);
    put_u32(out, 0);
    for (const auto& p : points) {
        put_u32(out, std::bit_cast<std::uint32_t>(p.x));
        put_u32(out, std::bit_cast<std::uint32_t>(12.5f));  // height: not part of the map
        put_u32(out, std::bit_cast<std::uint32_t>(p.z));
        put_u32(out, 0);
        put_u32(out, 0);
    }
    return out;
}

// Really an ellipse, 800 wide and 200 deep, so its aspect is 4. It starts at angle 0 and does not
// repeat its first point, leaving the closing to the code under test.
std::vector<OutlinePoint> circle(std::size_t n) {
    std::vector<OutlinePoint> points;
    for (std::size_t i = 0; i < n; ++i) {
        const double a = 2 * 3.14159265358979 * static_cast<double>(i) / static_cast<double>(n);
        points.push_back({static_cast<float>(400 * std::cos(a)), static_cast<float>(100 * std::sin(a))});
    }
    return points;
}

TEST(FastLaneOutline, SamplesAtMost360PointsAndClosesTheLine) {
    // The step is the record count divided by 360, rounded up, and one closing point is added. 361
    // records give step 2, so 181 are kept and 182 returned; 1000 give step 3, so 334 are kept and
    // 335 returned.
    const std::pair<std::size_t, std::size_t> counts[] = {{3, 4}, {360, 361}, {361, 182}, {1000, 335}};
    for (const auto& [records, expected] : counts) {
        const TrackOutline outline = outline_from_fast_lane(fast_lane(circle(records)));
        ASSERT_EQ(outline.points.size(), expected) << records;
        EXPECT_EQ(outline.points.back(), outline.points.front());
        for (const auto& p : outline.points) {
            EXPECT_TRUE(p.x >= 0 && p.x <= 1 && p.z >= 0 && p.z <= 1) << p.x << "," << p.z;
        }
        // Three records miss the ends of the ellipse: their box is 600 by about 173, an aspect
        // near 3.46, so the ratio is checked only on dense lines.
        if (records >= 360) {
            EXPECT_NEAR(outline.aspect, 4.0f, 0.01f) << records;
        }
    }
    // The first point of a circle is its right-most one, half-way up.
    const TrackOutline outline = outline_from_fast_lane(fast_lane(circle(1000)));
    EXPECT_FLOAT_EQ(outline.points[0].x, 1.0f);
    EXPECT_NEAR(outline.points[0].z, 0.5f, 1e-6);
}

// Each case fails one check in turn: header size, version, record count or file length. The good
// file is 16 + 10 * 20 = 216 bytes, so losing a single byte already rejects it. A negative count
// is treated as zero records, which is fewer than the three a line needs.
TEST(FastLaneOutline, GivesNothingForUnusableFiles) {
    const std::string good = fast_lane(circle(10));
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
    // The step must come from the usable points alone: 360 give step 1, while counting all 363
    // would give step 2 and lose about half of them.
    std::vector<OutlinePoint> points = circle(360);
    points.insert(points.begin() + 10, {nan, 1.0f});
    points.insert(points.begin() + 20, {1.0f, inf});
    points.insert(points.begin() + 30, {-inf, -inf});
    // 363 records, 360 usable: every usable point is kept, none of the others.
    const TrackOutline outline = outline_from_fast_lane(fast_lane(points));
    ASSERT_EQ(outline.points.size(), 361u);
    for (const auto& p : outline.points)
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.z));
    // An infinite coordinate let into the bounding box would have spoilt this ratio.
    EXPECT_NEAR(outline.aspect, 4.0f, 0.01f);

    // Two usable points are not a line.
    EXPECT_TRUE(outline_from_fast_lane(fast_lane({{0, 0}, {nan, nan}, {5, 5}})).points.empty());
}

TEST(FastLaneOutline, StaysInTheUnitSquareAtTheEndsOfTheFloatRange) {
    // Twice this value, 6e38, is beyond the largest float (about 3.4e38), so the box width only
    // works out in double.
    constexpr float big = 3e38f;
    const TrackOutline outline =
        outline_from_fast_lane(fast_lane({{-big, 0}, {big, 1}, {0, -big}, {0, big}}));
    ASSERT_EQ(outline.points.size(), 5u);
    EXPECT_EQ(outline.points[1], (OutlinePoint{1.0f, 0.5f}));
    EXPECT_EQ(outline.aspect, 1.0f);
    // The depth is 0 and is raised to 0.001, so the ratio would be 6e41; it is capped at the
    // largest float instead of becoming infinite.
    const TrackOutline thin = outline_from_fast_lane(fast_lane({{-big, 0}, {big, 0}, {0, 0}}));
    EXPECT_EQ(thin.aspect, std::numeric_limits<float>::max());
}

// Both extents are raised to 0.001, which avoids dividing zero by zero: every point lands on 0 and
// the two equal sides give an aspect of 1.
TEST(FastLaneOutline, PointsOnOneSpotGiveTheCornerAndASquare) {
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
    // Uses are counted before any name changes, so both "Circuit" entries get a label and not just
    // the first. Sorting comes after the renaming, which is why gp ends up ahead of national
    // although it was listed later.
    name_and_sort_layouts(entries);
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "Ab", "Bowl", "Circuit \u2014 gp",
                                               "Circuit \u2014 national 2019", "Zeta \u2014 b layout x",
                                               "Zeta \u2014 c"}));
    EXPECT_EQ(layout_label("Layout_GP"), "Layout GP");  // only the exact lower-case prefix goes
    EXPECT_EQ(layout_label("layout_"), "");
}

// GoogleTest builds a new fixture for each test, so every test starts with its own temporary
// folder.
class TrackFolders : public ::testing::Test {
  protected:
    // Gives back the path of the written file, ready to hand to a reader.
    std::string write(const std::string& relative, const std::string& bytes) {
        return temp_.write(relative, bytes);
    }

    platform::TempFolder temp_;
};

TEST_F(TrackFolders, EntryNumbersAreReadFromFreeText) {
    struct Case {
        std::string json;
        std::optional<std::pair<std::uint32_t, std::uint32_t>> length_and_pits;
    };
    // A length below 100 is taken as kilometres: "99.9" becomes 99900 metres, while "100" stays
    // 100. Fractions of a pitbox are cut off, a minus sign is ignored, and oversized values stop
    // at the largest 32-bit number. Unreadable numbers give 0, but a missing or empty name means
    // no entry at all.
    const Case cases[] = {
        {R"({"name":"T","length":"5.8 km","pitboxes":"20"})", std::pair{5800u, 20u}},
        {R"({"name":"T","length":"5793m","pitboxes":"12.7"})", std::pair{5793u, 12u}},
        {R"({"name":"T","length":"99.9","pitboxes":"-3"})", std::pair{99900u, 3u}},
        {R"({"name":"T","length":"100"})", std::pair{100u, 0u}},
        {R"({"name":"T","length":5793,"pitboxes":20})", std::pair{0u, 0u}},
        {R"({"name":"T","length":"unknown","pitboxes":"many"})", std::pair{0u, 0u}},
        {R"({"name":"T","length":"99999999999999"})", std::pair{4294967295u, 0u}},
        {R"({"name":""})", std::nullopt},
        {R"({"name":7})", std::nullopt},
        {R"({"country":"Italy"})", std::nullopt},
        {R"(["name","T"])", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto entry = read_track_entry(write("ui_track.json", c.json), "ks_track", "gp");
        ASSERT_EQ(entry.has_value(), c.length_and_pits.has_value()) << c.json;
        if (!entry) continue;
        EXPECT_EQ(std::pair(entry->length_m, entry->pitboxes), *c.length_and_pits) << c.json;
        EXPECT_EQ(entry->id, "ks_track");
        EXPECT_EQ(entry->layout, "gp");
    }
}

TEST_F(TrackFolders, LayoutsComeFromTheirFoldersWithSharedNamesTold) {
    // Read by its path and inside the open tracks folder, which must agree; "UI" is the spelling the open
    // folder does not read at once, "ui" the one it does.
    const auto entries_of = [&](const std::string& track) {
        auto by_path = track_folder_entries(temp_ / track, track);
        auto tracks = platform::OpenFolder::open(temp_.path());
        if (!tracks) {
            // An ASSERT macro returns without a value, which this lambda cannot do as it returns a
            // list, so the failure is only recorded and the path result still goes back.
            ADD_FAILURE() << tracks.error().text;
        } else {
            EXPECT_EQ(track_folder_entries(*tracks, track, track), by_path) << track;
        }
        return by_path;
    };
    for (const std::string ui : {"ks_circuit/UI", "ks_lower/ui"}) {
        write(ui + "/ui_track.json", R"({"length":"5 km"})");  // no name: the layouts count
        write(ui + "/layout_national_2019/ui_track.json", R"({"name":"Circuit","country":"Italy"})");
        // Where the file system tells case apart, the quick read of the usual spelling misses this
        // file and the search ignoring case has to find it.
        write(ui + "/layout_gp/UI_TRACK.JSON", R"({"name":"Circuit"})");
        write(ui + "/drift/ui_track.json", R"({"name":"Bowl","pitboxes":"4"})");
        write(ui + "/no_file/preview.png", "");
        // Of the five layout folders, this one and no_file yield no entry, and neither stops the
        // others from being read; hence three entries below.
        write(ui + "/broken/ui_track.json", "{");
        write(ui + "/outline.png", "");
    }
    for (const std::string track : {"ks_circuit", "ks_lower"}) {
        const auto entries = entries_of(track);
        ASSERT_EQ(entries.size(), 3u) << track;
        EXPECT_EQ(entries[0].name, "Bowl");
        EXPECT_EQ(entries[0].pitboxes, 4u);
        EXPECT_EQ(entries[1].name, "Circuit \u2014 gp");
        // Only the shown name gets the tidied label; the layout keeps its exact folder name, since
        // paths are built from it.
        EXPECT_EQ(entries[1].layout, "layout_gp");
        EXPECT_EQ(entries[2].name, "Circuit \u2014 national 2019");
        EXPECT_EQ(entries[2].country, "Italy");
    }

    // A usable root file makes the track a single layout, whatever folders sit beside it, in any spelling.
    write("ks_circuit/UI/ui_track.json", R"({"name":"Whole"})");
    // The odd spelling of the root file must still win over the gp layout beside it.
    write("ks_other/ui/UI_Track.json", R"({"name":"Whole"})");
    write("ks_other/ui/gp/ui_track.json", R"({"name":"Part"})");
    for (const std::string track : {"ks_circuit", "ks_other"}) {
        const auto single = entries_of(track);
        ASSERT_EQ(single.size(), 1u) << track;
        EXPECT_EQ(single[0].name, "Whole");
        EXPECT_EQ(single[0].layout, "");
    }

    // Listing the ui folder fails here, so the open-folder reader falls back to the path-based
    // one, and both agree on an empty list.
    EXPECT_TRUE(entries_of("missing").empty());
}

TEST_F(TrackFolders, OutlinesPreferTheLayoutsOwnLine) {
    const std::string game = temp_.path();
    TrackEntry gp;
    gp.id = "ks_circuit";
    gp.layout = "gp";
    TrackEntry other = gp;
    other.layout = "other";

    // The two lines differ in length so that the result shows its source: 360 records give 361
    // points, 1000 give 335. The layout "other" has no line of its own and so gets the track's.
    write("content/tracks/ks_circuit/ai/fast_lane.ai", fast_lane(circle(1000)));
    write("content/tracks/ks_circuit/gp/ai/fast_lane.ai", fast_lane(circle(360)));
    EXPECT_EQ(build_outline(game, gp)->points.size(), 361u);
    EXPECT_EQ(build_outline(game, other)->points.size(), 335u);

    TrackEntry missing = gp;
    missing.id = "ks_missing";
    // With no line anywhere the result is still a real, empty outline and not a null pointer, so
    // callers can dereference it directly.
    const auto empty = build_outline(game, missing);
    EXPECT_TRUE(empty->points.empty());
    EXPECT_EQ(empty->aspect, 1.0f);
}

}  // namespace
}  // namespace vd::ac
