/*
 * Pins down the update manifest rules: how versions compare, which JSON shapes are accepted or
 * refused, and when an override address replaces the built-in one. The tests call the functions
 * directly on literal text, so nothing is fetched.
 */
#include <gtest/gtest.h>

#include <string>

#include "peers/update_manifest.h"

namespace vd::update {
namespace {

// Each candidate is compared with the fixed version 0.5.5. Parts compare as numbers, so 0.10.0 is
// newer although "10" sorts before "5" as text. Equal versions are not newer.
TEST(VersionRule, AgainstOwnVersion) {
    const struct {
        std::string_view candidate;
        bool newer;
    } cases[] = {
        {"0.5.6", true},
        {"0.6", true},
        {"0.5.5.1", true},
        {"0.10.0", true},
        {"1", true},
        {" v0.6.0 ", true},
        {"0.5.6-pre", true},
        {"V0.6.0", true},
        {"vv0.6", true},
        {"0.5.5", false},
        {"0.5.5.0", false},
        {"0.5.5-x", false},
        {"0.5.5+x", false},
        {"0.5.4.99", false},
        {"0.4.9", false},
        {"", false},
        {"v", false},
        {"+1.0", false},
        {"-1.0", false},
        {"99999999999999999999.0", false},
        {"\u00a00.6\u2003", true},  // Unicode white space is trimmed too
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_newer_version(c.candidate, "0.5.5"), c.newer) << '"' << c.candidate << '"';
}

TEST(VersionRule, Parts) {
    using V = std::vector<std::uint64_t>;
    // Only a lower-case 'v' is stripped. Here "V0" is an unreadable piece and counts as 0, which
    // happens to be the number behind it.
    EXPECT_EQ(parse_version("V0.6.0"), (V{0, 6, 0}));
    EXPECT_EQ(parse_version("0..6"), (V{0, 0, 6}));
    EXPECT_EQ(parse_version("vv1.2"), (V{1, 2}));
    // The cut at '+' leaves empty text, which still yields one part, 0.
    EXPECT_EQ(parse_version("+1.0"), (V{0}));
    EXPECT_EQ(parse_version(""), (V{0}));
    EXPECT_EQ(parse_version("99999999999999999999.0"), (V{0, 0}));
    // This is the largest 64-bit value, so it is still read exactly, while the longer number above
    // overflows to 0.
    EXPECT_EQ(parse_version("18446744073709551615"), (V{18446744073709551615u}));
    EXPECT_EQ(version_part("+7"), 7u);
    EXPECT_EQ(version_part("7a"), 0u);
    EXPECT_EQ(version_part(" 7"), 0u);
}

TEST(ManifestReader, Forms) {
    const std::string download = R"({"url": "https://x/b", "sha256": "ab", "size": 12})";
    // The unknown key "extra" is ignored. The Linux build is given as an array of values in field
    // order; with only two of them, `size` keeps its default of 0.
    auto full = read_manifest(R"({"version": "0.6", "notes": "n", "windows": )" + download +
                              R"(, "linux": ["https://y/b", "cd"], "extra": [1, {"a": 2}]})");
    ASSERT_TRUE(full) << full.error().text;
    EXPECT_EQ(full->version, "0.6");
    EXPECT_EQ(full->notes, "n");
    EXPECT_EQ(full->windows, (Download{"https://x/b", "ab", 12}));
    EXPECT_EQ(full->linux, (Download{"https://y/b", "cd", 0}));

    auto bare = read_manifest(R"({"version": "0.6"})");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->notes, "");
    EXPECT_FALSE(bare->windows);
    EXPECT_FALSE(bare->linux);

    // An explicit null for an optional build reads the same as leaving the key out.
    auto nulls = read_manifest(R"({"version": "0.6", "windows": null, "linux": null})");
    ASSERT_TRUE(nulls);
    EXPECT_FALSE(nulls->windows);

    // In array form position decides the field: version, notes, windows, linux. The null keeps the
    // Windows place so that the last value lands on Linux.
    auto array = read_manifest(R"(["0.7", "", null, {"url": "u", "sha256": "s"}])");
    ASSERT_TRUE(array) << array.error().text;
    EXPECT_EQ(array->version, "0.7");
    EXPECT_EQ(array->linux, (Download{"u", "s", 0}));
}

TEST(ManifestReader, Unreadable) {
    // Among the refusals are a missing required field, a repeated key, a value of the wrong type,
    // a negative size, text after the JSON value and an array with one value too many. Numbers and
    // strings are not converted into each other.
    const std::string_view cases[] = {
        R"({"notes": "n"})",
        R"({"version": "0.6", "version": "0.7"})",
        R"({"version": "0.6", "windows": {"url": "u"}})",
        R"({"version": "0.6", "windows": {"url": "u", "sha256": "s", "size": "12"}})",
        R"({"version": "0.6", "windows": {"url": 5, "sha256": "s"}})",
        R"({"version": "0.6", "windows": {"url": "u", "sha256": "s", "size": -1}})",
        R"({"version": "0.6"} x)",
        R"({"version": "0.6"} {})",
        R"(["0.6", "", null, null, "surplus"])",
        R"({"version": 0.6})",
        "",
        "null",
    };
    for (std::string_view text : cases)
        EXPECT_FALSE(read_manifest(text)) << text;
}

TEST(ManifestAddress, OverrideUsedOnlyWhenItMayBeFetchedAsItStands) {
    const std::string built_in = built_in_manifest_address();
    EXPECT_EQ(built_in, "https://velodeck.app/download/velodeck.json");
    const struct {
        std::optional<std::string> value;
        bool used;
    } cases[] = {
        {std::nullopt, false},
        {"http://localhost:8080/m.json", true},
        {"http://127.0.0.1/m.json", true},
        {"https://mirror.example/m.json", true},
        {"http://mirror.example/m.json", false},
        {"http://localhost", false},
        {" https://mirror.example/m.json", false},  // not trimmed
        {"https://mirror.example/\xff", false},     // not valid UTF-8
        {"", false},
    };
    // The unset case has `used` false, so the empty optional is never dereferenced.
    for (const auto& c : cases)
        EXPECT_EQ(manifest_address(c.value), c.used ? *c.value : built_in) << c.value.value_or("(unset)");
}

}  // namespace
}  // namespace vd::update
