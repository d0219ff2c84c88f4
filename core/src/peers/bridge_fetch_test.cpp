/*
 * Checks the release handling that needs no network: reading the list, wording a refusal, choosing
 * an offer, ordering version tags and unpacking the zip. The cases are tables or small hand-built
 * releases and archives fed straight to the functions, with the clock passed as a plain number.
 * None of the tests downloads or installs anything.
 */
#include "peers/bridge_fetch.h"

#include <gtest/gtest.h>

#include "zip/zip_forge.h"

namespace vd::updater {
namespace {

TEST(BridgeReleases, AnswerBodies) {
    struct Case {
        const char* name;
        const char* body;
        bool ok;
    };
    // The parser is strict about what it maps and lax about the rest: unknown keys are skipped,
    // but a repeated key, a null for a bool or a fraction for an integer fails the whole list.
    const Case cases[] = {
        {"empty list", "[]", true},
        {"defaults",
         R"([{"tag_name":"v0.7.0","assets":[{"name":"memlink.exe","browser_download_url":"https://x/m"}]}])",
         true},
        {"extra keys",
         R"([{"tag_name":"1","id":5,"assets":[{"name":"a","browser_download_url":"u","x":{}}]}]  )", true},
        {"no download address", R"([{"tag_name":"1","assets":[{"name":"a"}]}])", false},
        {"an object", R"({"tag_name":"1","assets":[]})", false},
        {"a repeated key", R"([{"tag_name":"1","tag_name":"2","assets":[]}])", false},
        {"null draft", R"([{"tag_name":"1","assets":[],"draft":null}])", false},
        {"fractional size",
         R"([{"tag_name":"1","assets":[{"name":"a","browser_download_url":"u","size":1.5}]}])", false},
        {"trailing text", "[] x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_bridge_releases(c.body).has_value(), c.ok) << c.name;
    const auto releases = parse_bridge_releases(
        R"([{"tag_name":"v0.7.0","assets":[{"name":"m","browser_download_url":"u"}]}])");
    ASSERT_TRUE(releases);
    EXPECT_FALSE((*releases)[0].draft);
    EXPECT_FALSE((*releases)[0].prerelease);
    EXPECT_EQ((*releases)[0].assets[0].size, 0u);
}

TEST(BridgeReleases, RefusedAnswersSayWhy) {
    const std::int64_t now = 1'800'000'000;
    const auto head = [&](int status, std::vector<net::HttpHeader> headers) {
        net::HttpHead h;
        h.status = status;
        h.headers = std::move(headers);
        return h;
    };
    const std::string soon =
        "GitHub's hourly limit for this address is used up; try again shortly. Nothing is wrong "
        "with the application.";
    const auto minutes = [](int n) {
        return "GitHub's hourly limit for this address is used up; it resets in about " + std::to_string(n) +
               " min. Nothing is wrong with the application.";
    };
    const auto reset_in = [&](std::int64_t s) { return std::to_string(now + s); };
    struct Case {
        net::HttpHead head;
        std::string text;
    };
    // The first three rows sit around the rounding: 90 seconds give 149 / 60 = 2 minutes, 60 give
    // 119 / 60 = 1 and 61 give 120 / 60 = 2. A remaining count of "+0" still reads as zero, while
    // " 0" and "-0" are not accepted as numbers and fall back to the status.
    const Case cases[] = {
        {head(403, {{"x-ratelimit-remaining", "0"}, {"x-ratelimit-reset", reset_in(90)}}), minutes(2)},
        {head(403, {{"x-ratelimit-remaining", "0"}, {"x-ratelimit-reset", reset_in(60)}}), minutes(1)},
        {head(403, {{"x-ratelimit-remaining", "0"}, {"x-ratelimit-reset", reset_in(61)}}), minutes(2)},
        {head(403, {{"x-ratelimit-remaining", "0"}, {"x-ratelimit-reset", reset_in(0)}}), soon},
        {head(403, {{"x-ratelimit-remaining", "0"}, {"x-ratelimit-reset", reset_in(-5)}}), soon},
        {head(403, {{"x-ratelimit-remaining", "0"}}), soon},
        {head(403, {{"x-ratelimit-remaining", "0"}, {"x-ratelimit-reset", "abc"}}), soon},
        {head(403, {{"x-ratelimit-remaining", "+0"}}), soon},
        {head(403, {{"x-ratelimit-remaining", "5"}}), "GitHub answered 403 Forbidden"},
        {head(403, {{"x-ratelimit-remaining", " 0"}}), "GitHub answered 403 Forbidden"},
        {head(403, {{"x-ratelimit-remaining", "-0"}}), "GitHub answered 403 Forbidden"},
        {head(404, {}), "GitHub answered 404 Not Found"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refused_answer_text(c.head, now), c.text);
}

// Each asset gets size 10 and an address made from its name, so a test can tell by the address
// which asset was chosen.
GitHubRelease release(std::string tag, std::vector<std::string> assets, bool draft = false) {
    GitHubRelease r;
    r.tag_name = std::move(tag);
    r.draft = draft;
    for (std::string& name : assets)
        r.assets.push_back({name, "https://x/" + name, 10});
    return r;
}

TEST(BridgeOffers, OneAssetPerReleaseNewestFirstAndTheExpectedPicked) {
    using enum BridgePackaging;
    const auto offers = bridge_offers({release("0.8.0", {"memlink.zip"}, true),
                                       release("0.7.0", {"memlink.exe"}), release("0.6.0", {"memlink.zip"})});
    ASSERT_EQ(offers.size(), 2u);
    EXPECT_EQ(offers[0], (BridgeAsset{"0.7.0", "https://x/memlink.exe", 10, Exe}));
    EXPECT_EQ(offers[1].packaging, Zip);
    EXPECT_EQ(pick_bridge_offer(offers)->tag, "0.7.0");

    // Neither release has the expected version, so the newest is picked although it is listed
    // last.
    EXPECT_EQ(pick_bridge_offer(
                  bridge_offers({release("0.8.0", {"memlink.exe"}), release("0.9.0", {"memlink.exe"})}))
                  ->tag,
              "0.9.0");
    const auto tagged =
        bridge_offers({release("0.7.0-rc1", {"memlink.exe"}), release("v0.7.0", {"MEMLINK.EXE"})});
    EXPECT_EQ(tagged[0].tag, "0.7.0-rc1");  // equal keys keep the answer's order
    // The exact tag wins over the first offer here, so this holds only while
    // memlink::expected_bridge_version is "0.7.0".
    EXPECT_EQ(pick_bridge_offer(tagged)->tag, "0.7.0");

    EXPECT_EQ(bridge_offers({release("1", {"memlink-windows.zip", "memlink.exe"})})[0].packaging, Zip);
    EXPECT_EQ(bridge_offers({release("1", {"memlink-a.zip", "memlink-b.zip"})})[0].download_address,
              "https://x/memlink-b.zip");
    // Each name contains the stem, yet the first two are excluded by their words and the third has
    // neither extension, so the release gives no offer.
    EXPECT_TRUE(
        bridge_offers({release("1", {"memlink.exe.sha256", "memlink-installer.exe", "memlink.tar.gz"})})
            .empty());
    const auto none = pick_bridge_offer({});
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().text, "no release of Tovik/memlink publishes memlink.exe");
}

TEST(BridgeOffers, VersionKeys) {
    const std::pair<std::string_view, ReleaseKey> cases[] = {
        {" v0.7.1 ", {0, 7, 1}}, {"vv1.2", {1, 2, 0}},    {"0.7.0-rc1", {0, 7, 0}},
        {"1.x.3", {1, 0, 3}},    {"+2.0.0.9", {2, 0, 0}}, {"99999999999.1", {0, 1, 0}}};
    for (const auto& [tag, key] : cases)
        EXPECT_EQ(release_version_key(tag), key) << tag;
}

TEST(BridgeZip, TheFirstSafeMemlinkInTheArchive) {
    using zip::forge::archive;
    const auto unpacked = [](const std::vector<zip::forge::Entry>& entries) {
        return extract_bridge_from_zip(archive(entries));
    };
    EXPECT_EQ(unpacked({{"readme.txt", "hi"}, {"bin/Memlink.EXE", "MZone", true}}).value(), "MZone");
    EXPECT_EQ(unpacked({{"a/memlink.exe", "first"}, {"b/memlink.exe", "second"}}).value(), "first");
    // The path that climbs out of the archive is passed over, not treated as an error, and the
    // search goes on to the next entry.
    EXPECT_EQ(unpacked({{"../memlink.exe", "outside"}, {"x/memlink.exe", "inside"}}).value(), "inside");
    EXPECT_EQ(unpacked({{"readme.txt", "hi"}}).error().text, "the release zip has no memlink.exe in it");
    zip::forge::Entry bad{"memlink.exe", "MZbroken"};
    // A checksum that does not match the content comes to light while the entry is read, so the
    // error is the read loop's and carries its prefix.
    bad.crc = 1234;
    EXPECT_TRUE(unpacked({bad}).error().text.starts_with("could not unpack memlink.exe: "));
    EXPECT_TRUE(
        extract_bridge_from_zip("MZ not a zip").error().text.starts_with("the download is not a zip: "));
}

}  // namespace
}  // namespace vd::updater
