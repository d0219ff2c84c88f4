/*
 * Checks the parts of the patch site code that need no network: reading versions out of page text,
 * choosing the page address and building the archive path.
 */
#include "peers/patch_site.h"

#include <gtest/gtest.h>

#include "platform/paths.h"

namespace vd::ac {
namespace {

TEST(PatchPage, ReadsVersionsAndTheRecommendedOne) {
    struct Case {
        const char* page;
        std::vector<std::string> versions;
        std::optional<std::string> recommended;
    };
    // The cases fix the edges of the parser: a suffix is cut off, repeats are dropped, markers are
    // case-sensitive, and a run may end with the page.
    const Case cases[] = {
        {R"(<a href="?info=0.2.5-preview">x</a> <a href="?info=beta">y</a>)", {"0.2.5"}, std::nullopt},
        {"?info=0.1 ?info=0.2 ?info=0.1 ?info=0.1 ?get=0.2", {"0.1", "0.2"}, "0.2"},
        {"?get=0.3 ?get=0.4", {}, "0.3"},
        {"?info=0.1 ?get=latest ?get=9.9.9 ?get=0.1", {"0.1"}, "9.9.9"},
        {"?INFO=1.0 ?info= ?info=", {}, std::nullopt},
        {"ends with ?info=1.2.3", {"1.2.3"}, std::nullopt},
        {"?info=?info=1.0", {"1.0"}, std::nullopt},
    };
    for (const Case& c : cases) {
        const PatchVersions found = parse_patch_page(c.page);
        EXPECT_EQ(found.versions, c.versions) << c.page;
        EXPECT_EQ(found.recommended, c.recommended) << c.page;
    }
}

TEST(PatchPage, AddressOverrideOnlyWhenItMayBeFetched) {
    EXPECT_EQ(patch_page_address(std::nullopt), k_patch_page);
    EXPECT_EQ(patch_page_address("http://127.0.0.1:8080/patch/"), "http://127.0.0.1:8080/patch/");
    // Plain http is accepted for this machine but not for another host, so this falls back to the
    // built-in page.
    EXPECT_EQ(patch_page_address("http://example.com/patch/"), k_patch_page);
    EXPECT_EQ(patch_page_address("https://\xff/patch/"), k_patch_page);
    const std::string archive = patch_archive_path("/data", "0.2.5");
    EXPECT_EQ(platform::file_name(archive), "csp-0.2.5.zip");
    // Going through file_name and parent_folder keeps the check independent of the path separator.
    EXPECT_EQ(platform::file_name(platform::parent_folder(archive)), "patch-downloads");
}

}  // namespace
}  // namespace vd::ac
