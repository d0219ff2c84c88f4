/*
 * Checks what a dropped folder or zip archive is recognised as, by writing files into a temporary
 * folder, scanning them and comparing the items found as lines of text. zip_of forges archive
 * bytes that are written beside the plain folders, so both kinds of drop go through
 * scan_dropped_path and summary. Further tests cover the limits on listing depth, info file size
 * and archive entries. The last test leaves the disk out and fills a DropListing by hand to check
 * the lookup functions directly.
 */
#include "games/assetto_corsa/adding/scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "platform/fake/temp_folder.h"
#include "platform/paths.h"
#include "zip/zip_forge.h"

namespace vd::ac {
namespace {

using platform::TempFolder;

// summary uses the numeric value of a ContentKind as the index, so the order must match the
// enum's; a sixth kind would need a name here, or the lookup would read past the end.
constexpr std::string_view kind_names[] = {"Car", "Track", "Livery", "Weather", "ShaderPatch"};

// One line per item: kind, id, car, name, and where it comes from relative to the temp folder.
std::vector<std::string> summary(const std::vector<FoundItem>& items, const TempFolder& temp) {
    std::vector<std::string> out;
    for (const FoundItem& item : items) {
        std::string line = std::string(kind_names[static_cast<int>(item.kind)]) + " " + item.id;
        if (item.car) line += " car=" + *item.car;
        if (item.name) line += " name=" + *item.name;
        if (const auto* folder = std::get_if<FolderSource>(&item.source)) {
            // Cuts off the temp folder's path and the one separator after it, so the source has to
            // lie inside the temp folder.
            std::string rel = folder->path.substr(temp.path().size() + 1);
            // Windows separates names with backslashes; one spelling lets the same expected lines
            // serve on every platform.
            std::ranges::replace(rel, '\\', '/');
            line += " folder:" + rel;
        } else {
            // std::get throws if the source holds anything but a ZipSource, so a new kind of
            // source would fail the test instead of being printed wrongly.
            const auto& zip = std::get<ZipSource>(item.source);
            // An item at the top of its archive has an empty root, so its line ends in the colon,
            // as in "zip:whole.zip:".
            line += " zip:" + std::string(platform::file_name(zip.archive)) + ":" + zip.root;
        }
        out.push_back(line);
    }
    return out;
}

std::string zip_of(std::vector<std::pair<std::string, std::string>> files) {
    std::vector<zip::forge::Entry> entries;
    for (auto& [name, data] : files)
        entries.push_back({.name = name, .data = data});
    return zip::forge::archive(entries);
}

using Lines = std::vector<std::string>;

// Here the dropped folder is itself the item, so the id comes from its own name without outer
// blanks or extension: "my.car" gives "my" and "odd.zip" gives "odd".
TEST(ScanDropped, FoldersDroppedWhole) {
    TempFolder temp;
    // The blanks inside the quotes check the trimming of display names: the expected line has
    // "name=Abc GT".
    temp.write("abc/ui/ui_car.json", R"({"name": "  Abc GT  "})");
    temp.write("my.car/data.acd", "x");
    // Windows drops trailing blanks from names, but not an ideographic space.
    temp.write(" Spaced Name\u3000/weather.ini", "[LAUNCHER]\nNAME = Foggy\n");
    temp.write("red/ui_skin.json", R"({"skinname":"Red"})");
    // A preview image alone is enough for a livery, even with its extension in upper case; without
    // ui_skin.json it has no display name.
    temp.write("blue/preview.DDS", "dds");
    temp.write("game/dwrite.dll", "MZ");
    // The version in this file serves as the display name of the shader patch, hence "name=0.2.3".
    temp.write("game/extension/config/data_manifest.ini", "[VERSION]\nSHADERS_PATCH=0.2.3\n");
    temp.write("notes.txt", "nothing");
    // A folder must be scanned as a folder even when its name ends in ".zip". Its info file is
    // valid JSON without a name, so the track is found nameless.
    temp.write("odd.zip/ui/ui_track.json", "{}");
    temp.make_folder("empty");
    // "missing" is not created above: a path that does not exist gives an empty list, the same as
    // one that is not recognised.
    const struct {
        std::string_view dropped;
        Lines want;
    } cases[] = {
        {"abc", {"Car abc name=Abc GT folder:abc"}},
        {"my.car", {"Car my folder:my.car"}},
        {" Spaced Name\u3000", {"Weather Spaced Name name=Foggy folder: Spaced Name\u3000"}},
        {"red", {"Livery red name=Red folder:red"}},
        {"blue", {"Livery blue folder:blue"}},
        {"game", {"ShaderPatch game name=0.2.3 folder:game"}},
        {"odd.zip", {"Track odd folder:odd.zip"}},
        {"notes.txt", {}},
        {"empty", {}},
        {"missing", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(summary(scan_dropped_path(temp / c.dropped), temp), c.want) << c.dropped;
}

// Roots inside an archive come back in lower case while the archive's file name keeps its own, as
// in "zip:single.ZIP:abc/".
TEST(ScanDropped, ArchivesAndTheirLayouts) {
    TempFolder temp;
    temp.write("single.ZIP", zip_of({{"Abc/ui/ui_car.json", R"({"name":"Abc"})"}, {"Abc/data.acd", "x"}}));
    // Several cases share this archive. The car abc lies under both Pack and Other, and is
    // expected once, from Pack. xyz has skins but no car files, so it gives two liveries with
    // "car=xyz" and no car. The track's info file lies one folder deeper, under gp, so its name is
    // not taken.
    temp.write("pack.zip", zip_of({
                               {"Pack/content/cars/abc/ui/ui_car.json", R"({"name":"Abc"})"},
                               {"Pack/content/tracks/spa/ai/fast_lane.ai", "ai"},
                               {"Pack/content/tracks/spa/ui/gp/ui_track.json", R"({"name":"Spa"})"},
                               {"Other/content/cars/abc/data.acd", "again"},
                               {"Pack/content/weather/fog/weather.ini", "name=\nNAME=Later\n"},
                               {"Pack/content/cars/xyz/skins/red/ui_skin.json", "{}"},
                               {"Pack/content/cars/xyz/skins/blue/a.dds", ""},
                               {"Pack/content/cars/xyz/skins/blue/b.dds", ""},
                           }));
    // Backslashes between names and mixed letter case must lead to the same tree as the usual
    // spelling.
    temp.write("skinned.zip", zip_of({{"content\\cars\\abc\\skins\\Red\\x.png", ""}}));
    // A name that is a number is not a display name. With the item at the top of the archive, the
    // id comes from the archive's file name.
    temp.write("whole.zip", zip_of({{"ui/ui_track.json", R"({"name": 7})"}}));
    // Taking ".zip" off this name leaves three dots, and those stand as the id.
    temp.write("....zip", zip_of({{"data.acd", ""}}));
    temp.write("junk.zip", "not an archive");
    temp.write("nothing.zip", zip_of({{"readme.txt", "hello"}}));
    const struct {
        std::string_view dropped;
        Lines want;
    } cases[] = {
        {"single.ZIP", {"Car abc name=Abc zip:single.ZIP:abc/"}},
        {"pack.zip",
         {"Car abc name=Abc zip:pack.zip:pack/content/cars/abc/",
          "Livery blue car=xyz zip:pack.zip:pack/content/cars/xyz/skins/blue/",
          "Livery red car=xyz zip:pack.zip:pack/content/cars/xyz/skins/red/",
          "Track spa zip:pack.zip:pack/content/tracks/spa/",
          "Weather fog zip:pack.zip:pack/content/weather/fog/"}},
        {"skinned.zip", {"Livery red car=abc zip:skinned.zip:content/cars/abc/skins/red/"}},
        {"whole.zip", {"Track whole zip:whole.zip:"}},
        {"....zip", {"Car ... zip:....zip:"}},
        {"junk.zip", {}},
        {"nothing.zip", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(summary(scan_dropped_path(temp / c.dropped), temp), c.want) << c.dropped;
}

TEST(ScanDropped, FolderDropsFollowTheDiskAndItsLimits) {
    TempFolder temp;
    // Names as a case-telling disk stores them; the listing is lower case, the items are not.
    temp.write("Pack/Content/Cars/ABC/UI/UI_Car.json", R"({"name":"Abc"})");
    // Six levels down: not listed, while its five-level folder is.
    temp.write("Pack/Content/Cars/xyz/skins/red/ui_skin.json", R"({"skinname":"Red"})");
    // The ids are lower case while the paths keep the disk's spelling. The name Red shows that an
    // info file too deep for the listing is still read from the disk.
    EXPECT_EQ(summary(scan_dropped_path(temp / "Pack"), temp),
              (Lines{"Car abc name=Abc folder:Pack/Content/Cars/ABC",
                     "Livery red car=xyz name=Red folder:Pack/Content/Cars/xyz/skins/red"}));

    // Below Pack, the folders content, cars, xyz, skins and red make five levels, and ui_skin.json
    // would be the sixth.
    DropListing listing = list_dropped_folder(temp / "Pack");
    EXPECT_TRUE(listing.contains("content/cars/xyz/skins/red/"));
    EXPECT_FALSE(listing.contains("content/cars/xyz/skins/red/ui_skin.json"));
}

// Opening a named pipe to read can block until something writes to it, so a scan that opened this
// one would hang rather than fail.
TEST(ScanDropped, APipeNamedLikeAnArchiveIsNotWaitedOn) {
    TempFolder temp;
    if (!temp.make_pipe("stuck.zip")) GTEST_SKIP() << "no named pipes here";
    EXPECT_TRUE(scan_dropped_path(temp / "stuck.zip").empty());
}

TEST(ScanDropped, InfoFilesUpToTheirLimit) {
    TempFolder temp;
    // Pads valid JSON with trailing blanks, which JSON allows, so that size alone decides. The
    // size must be at least the 14 bytes of the text, or the subtraction wraps round.
    auto json_of_size = [](std::size_t size) {
        std::string text = R"({"name":"Big"})";
        return text + std::string(size - text.size(), ' ');
    };
    temp.write("fits/ui/ui_car.json", json_of_size(k_info_file_limit));
    temp.write("over/ui/ui_car.json", json_of_size(k_info_file_limit + 1));
    temp.write("fits.zip", zip_of({{"ui/ui_car.json", json_of_size(k_info_file_limit)}}));
    temp.write("over.zip", zip_of({{"ui/ui_car.json", json_of_size(k_info_file_limit + 1)}}));
    // at(0) throws on an empty list, so these lines also check that the item is found when its
    // info file is too large to give a name.
    EXPECT_EQ(scan_dropped_path(temp / "fits").at(0).name, "Big");
    EXPECT_EQ(scan_dropped_path(temp / "over").at(0).name, std::nullopt);
    EXPECT_EQ(scan_dropped_path(temp / "fits.zip").at(0).name, "Big");
    EXPECT_EQ(scan_dropped_path(temp / "over.zip").at(0).name, std::nullopt);
}

TEST(ScanDropped, ListsTheFirstFortyThousandArchiveEntries) {
    TempFolder temp;
    // The fillers use up the limit exactly, which makes the car entry added after them the first
    // one past it.
    std::vector<zip::forge::Entry> entries(k_listing_limit);
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i].name = "filler/" + std::to_string(i);
    entries.push_back({.name = "abc/data.acd"});
    temp.write("late.zip", zip::forge::archive(entries));
    EXPECT_TRUE(scan_dropped_path(temp / "late.zip").empty());
    // With one filler gone, the car entry becomes the last one within the limit.
    entries.erase(entries.begin());
    temp.write("in-time.zip", zip::forge::archive(entries));
    EXPECT_EQ(scan_dropped_path(temp / "in-time.zip").size(), 1u);

    // A hundred thousand names: the first are read and the rest never are, nor is any info file.
    std::vector<zip::forge::Entry> many(100'000);
    many[0] = {.name = "abc/data.acd"};
    many[1] = {.name = "abc/ui/ui_car.json", .data = R"({"name":"Abc GT"})"};
    // Starts at 2 to keep the two car entries written above.
    for (std::size_t i = 2; i < many.size(); ++i)
        many[i].name = "filler/" + std::to_string(i);
    temp.write("huge.zip", zip::forge::archive(many));
    std::atomic<std::uint64_t> read{0};
    auto huge = scan_dropped_path(temp / "huge.zip", &read);
    EXPECT_EQ(read.load(), k_listing_limit) << "the names read are counted for the window";
    ASSERT_EQ(huge.size(), 1u);
    EXPECT_EQ(huge[0].id, "abc");
    EXPECT_EQ(huge[0].name, std::nullopt);
}

// In byte order "b-c/x" falls between "b" and "b/ui/", because '-' comes before '/'. These names
// check that b is still found and is listed once.
TEST(DropListing, HasChildrenAndExtensions) {
    DropListing listing;
    for (const char* text :
         {"a/", "a/sfx/", "a/sfx/x.bank", "a/car.kn5", "a/sub/deep.kn5", "b-c/x", "b/ui/", "b"})
        listing.add(text);
    EXPECT_TRUE(listing_has(listing, "a/", "sfx/"));
    EXPECT_TRUE(listing_has(listing, "a/", "sfx"));
    EXPECT_TRUE(listing_has(listing, "", "b"));
    // "sf" begins "sfx" but is not a whole name, so matching by prefix alone would be wrong here.
    EXPECT_FALSE(listing_has(listing, "a/", "sf"));
    EXPECT_TRUE(listing_has(listing, "b/", "ui/"));
    EXPECT_TRUE(listing_has_extension(listing, "a/", "kn5"));
    EXPECT_FALSE(listing_has_extension(listing, "a/sub", "kn5"));
    // Files count for the folder they lie directly in: seen from the top, a/car.kn5 is one level
    // too deep.
    EXPECT_FALSE(listing_has_extension(listing, "", "kn5"));
    EXPECT_EQ(listing_children(listing, ""), (std::vector<std::string>{"a", "b", "b-c"}));
    EXPECT_EQ(listing_children(listing, "a/"), (std::vector<std::string>{"car.kn5", "sfx", "sub"}));
    EXPECT_EQ(classify_content_root(listing, "a/"), ContentKind::Car);
    // A ui folder with no info file in it is not enough to recognise a kind.
    EXPECT_EQ(classify_content_root(listing, "b/"), std::nullopt);
}

}  // namespace
}  // namespace vd::ac
