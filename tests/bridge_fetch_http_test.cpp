#include <gtest/gtest.h>

#include <string>

#include "http_stand_in.h"
#include "peers/bridge_fetch.h"
#include "platform/fake/temp_folder.h"
#include "platform/platform.h"
#include "zip/zip_forge.h"

namespace vd::updater {
namespace {

using platform::TempFolder;
using test::HttpStandIn;

const std::string k_marked = std::string("MZ\x90\0bridge", 10) + "MEMLINK-VERSION=0.7.0;tail";

// Waits long enough for a loaded machine; `wait` short only where a stall is the point.
BridgeFetchSetup quick_setup(std::chrono::milliseconds wait = std::chrono::seconds(10)) {
    BridgeFetchSetup setup;
    // A fixed clock: the limit below resets at 1,800,000,090, which is 90 s later and is shown
    // rounded up as 2 min.
    setup.seconds_since_epoch = [] { return std::int64_t{1'800'000'000}; };
    setup.wait = wait;
    setup.download_total = std::chrono::seconds(60);
    return setup;
}

TEST(BridgeFetch, TheReleaseListOrWhyNot) {
    HttpStandIn server;
    // No requests remain after this answer, but it succeeded, so the list is still used. The same
    // header on the 403 below is what makes the limit message.
    server.serve("/ok", 200, R"([{"tag_name":"v0.7.0","assets":[]}])", {{"x-ratelimit-remaining", "0"}});
    server.serve("/limited", 403, "{}",
                 {{"x-ratelimit-remaining", "0"}, {"x-ratelimit-reset", "1800000090"}});
    server.serve("/gone", 404, "");
    const auto ok = query_bridge_releases(server.address("/ok"), quick_setup());
    ASSERT_TRUE(ok) << ok.error().text;
    EXPECT_EQ((*ok)[0].tag_name, "v0.7.0");
    EXPECT_EQ(query_bridge_releases(server.address("/limited"), quick_setup()).error().text,
              "GitHub's hourly limit for this address is used up; it resets in about 2 min. Nothing is wrong "
              "with the "
              "application.");
    EXPECT_EQ(query_bridge_releases(server.address("/gone"), quick_setup()).error().text,
              "GitHub answered 404 Not Found");
    const auto requests = server.requests();
    ASSERT_FALSE(requests.empty());
    // GitHub's API turns away requests without a User-Agent, so the name must be sent.
    EXPECT_EQ(requests[0].header("User-Agent"), "AC-Lapwise-Bridge-Check");
}

TEST(BridgeFetch, InstallsBesideTheProgramKeepingThePreviousOne) {
    HttpStandIn server;
    // The program lies in a subfolder of the archive, so it has to be found by its file name and
    // not at the top.
    server.serve("/memlink.zip", 200, zip::forge::archive({{"dist/memlink.exe", k_marked, true}}));
    server.serve("/memlink.exe", 200, k_marked);
    // The redirect carries a page of its own. Reading the target back after this install shows
    // that the page was not taken for the program.
    server.redirect("/latest.exe", server.address("/memlink.exe"), 302, {}, std::string(test::k_moved_page));
    server.serve("/zip-as-exe", 200, zip::forge::archive({{"memlink.exe", k_marked}}));
    server.serve("/wrong", 200, std::string("MZ") + "MEMLINK-VERSION=0.7.1;");
    server.serve("/empty-marker", 200, std::string("MZ") + "MEMLINK-VERSION=;");
    // Has no version marker but names the overlay mapping. That is enough to be accepted, and with
    // no version to compare, the tag "anything" passes too.
    server.serve("/unmarked-overlay", 200,
                 std::string("MZ...") + std::string(k_overlay_mapping_name) + "...");
    server.serve("/unmarked", 200, "MZ plain");
    // One byte over the limit, the smallest size that must be refused.
    server.serve("/big", 200, std::string(k_bridge_asset_limit + 1, 'x'));
    server.serve_stalling("/stalled", "MZ", 1000);

    TempFolder folder;
    const std::string target = folder / "program/memlink.exe";
    const auto install = [&](std::string path, BridgePackaging packaging, std::string tag = "0.7.0") {
        // Only the stalled path gets the short wait, so a slow machine does not fail the other
        // downloads.
        const auto wait =
            path == "/stalled" ? std::chrono::milliseconds(500) : std::chrono::milliseconds(10'000);
        return install_bridge_download({tag, server.address(path), 0, packaging}, target, quick_setup(wait));
    };

    ASSERT_EQ(install("/memlink.zip", BridgePackaging::Zip).value(), target);  // the folder is made
    EXPECT_EQ(platform::read_file(target).value(), k_marked);
    // Both files are planted so the next install has to replace an existing `previous`: "older"
    // goes and "MZ old" takes its place.
    folder.write("program/memlink.exe.previous", "older");
    folder.write("program/memlink.exe", "MZ old");
    // The tag's leading "v" is ignored when it is compared with the marker's 0.7.0.
    ASSERT_TRUE(install("/memlink.exe", BridgePackaging::Exe, "v0.7.0"));
    EXPECT_EQ(platform::read_file(folder / "program/memlink.exe.previous").value(), "MZ old");
    // The download is written under a `.part` name first, and none may be left after a success.
    EXPECT_FALSE(platform::file_info(folder / "program/memlink.exe.part"));
    ASSERT_TRUE(install("/unmarked-overlay", BridgePackaging::Exe, "anything"));
    ASSERT_TRUE(install("/latest.exe", BridgePackaging::Exe, "v0.7.0"));  // moved, with a page saying so
    EXPECT_EQ(platform::read_file(target).value(), k_marked);

    struct Refused {
        std::string path;
        BridgePackaging packaging;
        std::string tag;
        std::string starts;
    };
    const Refused refused[] = {
        {"/zip-as-exe", BridgePackaging::Exe, "0.7.0", "what arrived is not a Windows executable"},
        {"/wrong", BridgePackaging::Exe, "0.7.0",
         "the download says it is the bridge 0.7.1, the release said 0.7.0"},
        {"/empty-marker", BridgePackaging::Exe, "0.7.0",
         "the download says it is the bridge , the release said 0.7.0"},
        {"/unmarked", BridgePackaging::Exe, "0.7.0",
         "the bridge 0.7.0 does not know about the overlay mapping"},
        {"/big", BridgePackaging::Exe, "0.7.0", "download broke off: "},
        {"/stalled", BridgePackaging::Exe, "0.7.0", "download broke off: "},
        {"/nothing-here", BridgePackaging::Exe, "0.7.0", "download answered 404 Not Found"},
    };
    // Puts a known program in place, so the loop can show that each refusal leaves the installed
    // bridge as it was.
    folder.write("program/memlink.exe", k_marked);
    for (const Refused& r : refused) {
        const auto got = install(r.path, r.packaging, r.tag);
        ASSERT_FALSE(got) << r.path;
        // Only the start is compared, because a broken download ends with the transport's own
        // words.
        EXPECT_TRUE(got.error().text.starts_with(r.starts)) << r.path << ": " << got.error().text;
        EXPECT_EQ(platform::read_file(target).value(), k_marked) << r.path;
    }
    EXPECT_EQ(install_bridge_download({"0.7.0", "http://example.com/memlink.exe", 0, BridgePackaging::Exe},
                                      target, quick_setup())
                  .error()
                  .text,
              "refusing a download that is not HTTPS: http://example.com/memlink.exe");
}

}  // namespace
}  // namespace vd::updater
