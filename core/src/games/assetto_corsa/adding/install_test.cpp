/*
 * Exercises the installer on real files: a typical test builds a throwaway game, drops a folder or
 * a forged zip on it and compares the tree left behind with a literal list. In these lists a name
 * ending in "/" is a folder and "name=text" is a file with its contents, so a stray file fails a
 * test just as a missing one does. Refusals are mainly compared by their full text through
 * error_of, which makes the wording part of what is checked. The last test goes through the worker
 * thread and its channel instead of calling the install directly.
 */
#include "games/assetto_corsa/adding/install.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "games/assetto_corsa/adding/scan.h"
#include "platform/fake/temp_folder.h"
#include "platform/paths.h"
#include "platform/walk.h"
#include "support/install_world.h"
#include "zip/zip_forge.h"

namespace vd::ac {
namespace {

using platform::TempFolder;
using namespace test_game;

// Expected paths are written with "/" and turned into the platform's form here: join shows which
// separator it uses, so "/g/content" becomes "\g\content" where that is a backslash and stays as
// it is elsewhere.
std::string native(std::string path) {
    if (platform::join("a", "b") == "a\\b") std::ranges::replace(path, '/', '\\');
    return path;
}

// A success becomes text too, so an install that should have failed shows up as "installed at
// <path>" in the mismatch, and error() is not called on an outcome that holds a value.
std::string error_of(const std::expected<std::string, AddingError>& outcome) {
    return outcome ? "installed at " + *outcome : outcome.error().text();
}

// Only paths are worked out here, so neither the game folder "/g" nor the source "/x" has to
// exist.
TEST(InstallItem, DestinationsOfEachKind) {
    const std::string game = native("/g");
    auto item = [](ContentKind kind, std::string id, std::optional<std::string> car = std::nullopt) {
        return FoundItem{std::move(id), std::nullopt, std::move(car), FolderSource{"/x"}, kind};
    };
    const std::optional<std::string> none;
    EXPECT_EQ(item_destination(item(ContentKind::Car, "abc"), game, none), native("/g/content/cars/abc"));
    EXPECT_EQ(item_destination(item(ContentKind::Track, "spa"), game, none), native("/g/content/tracks/spa"));
    EXPECT_EQ(item_destination(item(ContentKind::Weather, "fog"), game, none),
              native("/g/content/weather/fog"));
    EXPECT_EQ(item_destination(item(ContentKind::ShaderPatch, "x"), game, none), game);
    // The three livery cases run in order of precedence: without a car there is no destination,
    // the chosen "abc" serves when the livery names none, and the livery's own car "own" wins over
    // "abc".
    EXPECT_EQ(item_destination(item(ContentKind::Livery, "red"), game, none), std::nullopt);
    EXPECT_EQ(item_destination(item(ContentKind::Livery, "red"), game, "abc"),
              native("/g/content/cars/abc/skins/red"));
    EXPECT_EQ(item_destination(item(ContentKind::Livery, "red", "own"), game, "abc"),
              native("/g/content/cars/own/skins/red"));
}

TEST(InstallItem, LiveriesNeedACarAndMakeItsFolder) {
    const TempGame temp;
    const std::string& game = temp.game;
    temp.write("red/ui_skin.json", "{}");
    FoundItem livery{"red", std::nullopt, std::nullopt, FolderSource{temp / "red"}, ContentKind::Livery};
    EXPECT_EQ(error_of(install_content_item(game, livery, std::nullopt, false)),
              "a livery has to belong to a car, and none was named");
    // The game has no car "abc" yet, so this install also has to make the folders from content
    // down to skins.
    auto done = install_content_item(game, livery, "abc", false);
    ASSERT_TRUE(done) << error_of(done);
    EXPECT_EQ(tree_below(game),
              (Files{"content/", "content/cars/", "content/cars/abc/", "content/cars/abc/skins/",
                     "content/cars/abc/skins/red/", "content/cars/abc/skins/red/ui_skin.json={}"}));
    EXPECT_EQ(installed_item_path(livery, game, "abc"), *done);
}

// The dropped car shares no file name with the old one, so a merge would leave old.kn5 beside the
// new files. The list after the replace shows that the folder is exchanged as a whole.
TEST(InstallItem, AlreadyThereAndReplace) {
    const TempGame temp;
    const std::string& game = temp.game;
    temp.write("game/content/cars/abc/old.kn5", "old");
    temp.write("drop/abc/ui/ui_car.json", "new");
    temp.write("drop/abc/data/engine.ini", "e");
    FoundItem car = car_from_folder("abc", temp / "drop/abc");
    std::string destination = native(temp / "game/content/cars/abc");
    EXPECT_EQ(installed_item_path(car, game, std::nullopt), destination);
    EXPECT_EQ(error_of(install_content_item(game, car, std::nullopt, false)),
              destination + " is already there");
    EXPECT_EQ(tree_below(destination), (Files{"old.kn5=old"}));

    InstallProgress progress;
    auto done = install_content_item(game, car, std::nullopt, true, &progress);
    ASSERT_TRUE(done) << error_of(done);
    EXPECT_EQ(tree_below(temp / "game/content/cars"),
              (Files{"abc/", "abc/data/", "abc/data/engine.ini=e", "abc/ui/", "abc/ui/ui_car.json=new"}));
    // Three bytes of "new" and one of "e": progress counts the contents of files, not folders, and
    // ends with written equal to expected.
    EXPECT_EQ(progress.written.load(), 4u);
    EXPECT_EQ(progress.expected.load(), 4u);
}

// A copy asked to stop (the window closing) ends before the item is whole: the game's cars are what they
// were, with nothing hidden left beside them.
TEST(InstallItem, AStoppedCopyLeavesTheGameAsItWas) {
    const TempGame temp;
    const std::string& game = temp.game;
    temp.write("drop/abc/ui/ui_car.json", "new");
    const std::string archive = temp.write(
        "drop/abc.zip", zip::forge::archive({{.name = "abc/ui/ui_car.json", .data = "new"},
                                             {.name = "abc/data.acd", .data = std::string(20000, 'd')}}));
    // Four rounds: a folder and an archive, each without and with an old car to replace.
    for (const FoundItem& car :
         {car_from_folder("abc", temp / "drop/abc"), from_zip(ContentKind::Car, "abc", archive, "abc/")}) {
        for (const bool replace : {false, true}) {
            (void)platform::remove_tree(temp.cars());
            // The old car is written only for a replace. Without `replace` it would be refused as
            // already there, which is a different text from the one expected below.
            if (replace) temp.write("game/content/cars/abc/old.kn5", "old");
            const Files before = tree_below(temp.cars());
            InstallProgress progress;
            // Set before the install starts, so the result does not hang on timing: however small
            // the item, the copy cannot be finished before the request arrives.
            progress.stop = true;
            EXPECT_EQ(error_of(install_content_item(game, car, std::nullopt, replace, &progress)),
                      k_install_stopped);
            EXPECT_EQ(tree_below(temp.cars()), before)
                << (car.source.index() == 0 ? "folder" : "zip") << (replace ? ", replacing" : "");
        }
    }
}

// The patch is merged into the game folder file by file, unlike a car, whose folder is exchanged:
// dwrite.dll is overwritten, while old-only.ini, which the new patch does not have, stays.
TEST(InstallItem, ThePatchGoesOverTheOneInstalled) {
    const TempGame temp;
    const std::string& game = temp.game;
    temp.write("game/dwrite.dll", "old loader");
    temp.write("game/extension/old-only.ini", "kept");
    std::string archive =
        temp.write("patch.zip", zip::forge::archive({
                                    {.name = "dwrite.dll", .data = "new loader"},
                                    {.name = "extension/config/data_manifest.ini", .data = "v"},
                                }));
    FoundItem patch = from_zip(ContentKind::ShaderPatch, "patch", archive, "");
    // An installed patch is recognised by its extension folder, so the refusal names that folder
    // and not the game folder, which is the actual destination.
    EXPECT_EQ(error_of(install_content_item(game, patch, std::nullopt, false)),
              platform::join(game, "extension") + " is already there");
    ASSERT_TRUE(install_content_item(game, patch, std::nullopt, true));
    const Files installed{"dwrite.dll=new loader", "extension/", "extension/config/",
                          "extension/config/data_manifest.ini=v", "extension/old-only.ini=kept"};
    EXPECT_EQ(tree_below(game), installed);

    // A build that breaks while unpacked, or cannot go in whole, leaves the patch that was there.
    temp.write("game/extension/clash/keep.txt", "a folder where the next build has a file");
    const Files before = tree_below(game);
    // The first build fails while it is unpacked, on a declared checksum of 7 that its data does
    // not have. The second unpacks in full and fails only when its files are moved in, because
    // extension/clash is a folder in the game. Other files may have been exchanged by then, and
    // those have to be put back.
    const std::vector<zip::forge::Entry> broken[] = {
        {{.name = "dwrite.dll", .data = "newer loader"},
         {.name = "extension/config/data_manifest.ini", .data = "w", .crc = 7u}},
        {{.name = "dwrite.dll", .data = "newer loader"},
         {.name = "extension/config/data_manifest.ini", .data = "w"},
         {.name = "extension/clash", .data = "file"},
         {.name = "extension/new-only.ini", .data = "n"}},
    };
    for (const auto& entries : broken) {
        std::string newer = temp.write("newer.zip", zip::forge::archive(entries));
        EXPECT_FALSE(install_content_item(game, from_zip(ContentKind::ShaderPatch, "patch", newer, ""),
                                          std::nullopt, true));
        // So dwrite.dll still reads "new loader" and new-only.ini is absent, whichever files had
        // gone in before the failure.
        EXPECT_EQ(tree_below(game), before);
    }
}

TEST(InstallItem, OnlyTheItemsPartOfAnArchiveIsWritten) {
    const TempGame temp;
    const std::string& game = temp.game;
    std::string archive =
        temp.write("pack.zip", zip::forge::archive({
                                   {.name = "Pack/content/cars/abc/"},
                                   {.name = "Pack/Content/cars/ABC/UI/ui_car.json", .data = "u"},
                                   {.name = "Pack/content/cars/abc/data.acd", .data = "d", .deflate = true},
                                   {.name = "Pack/content/cars/abcd/x", .data = "other car"},
                                   {.name = "Pack/content/tracks/spa/x", .data = "circuit"},
                                   {.name = "readme.txt", .data = "r"},
                               }));
    auto scanned = scan_dropped_path(archive);
    // One item only: the lone file in abcd and the one in spa do not make a car or a circuit for
    // the scan.
    ASSERT_EQ(scanned.size(), 1u);
    // The root is lower case and entries are matched without regard to case, so
    // "Pack/Content/cars/ABC/UI/ui_car.json" belongs to the item. The slash at its end keeps
    // "abcd/x" out, which would otherwise share the prefix.
    ASSERT_EQ(scanned[0].source, ItemSource(ZipSource{archive, "pack/content/cars/abc/"}));
    auto done = install_content_item(game, scanned[0], std::nullopt, false);
    ASSERT_TRUE(done) << error_of(done);
    // Below the root the archive's spelling is kept, hence "UI" in capitals.
    EXPECT_EQ(tree_below(game),
              (Files{"content/", "content/cars/", "content/cars/abc/", "content/cars/abc/UI/",
                     "content/cars/abc/UI/ui_car.json=u", "content/cars/abc/data.acd=d"}));
}

// What a hostile archive may try; each time the rest installs and nothing lands anywhere else.
TEST(InstallItem, HostileArchivesWriteOnlyInsideTheDestination) {
    const struct {
        std::string_view what;
        zip::forge::Entry entry;
    } cases[] = {
        {"climbing", {.name = "abc/../../../sentinel/evil.txt", .data = "evil"}},
        {"climbing with backslashes", {.name = "abc\\..\\..\\..\\sentinel\\evil.txt", .data = "evil"}},
        {"absolute", {.name = "/tmp/evil.txt", .data = "evil"}},
        {"drive letter", {.name = "C:/evil.txt", .data = "evil"}},
        {"alternate stream", {.name = "abc/data.acd:evil", .data = "evil"}},
        {"device", {.name = "abc/CON", .data = "evil"}},
        {"link", {.name = "abc/link", .data = "../../../sentinel", .symlink = true}},
    };
    for (const auto& c : cases) {
        const TempGame temp;
        const std::string& game = temp.game;
        temp.write("sentinel/keep.txt", "keep");
        // The odd entry sits between two ordinary ones, so the arrival of ui_car.json shows that
        // the install passes over it and goes on.
        std::string archive = temp.write("pack.zip", zip::forge::archive({
                                                         {.name = "abc/data.acd", .data = "d"},
                                                         c.entry,
                                                         {.name = "abc/ui/ui_car.json", .data = "u"},
                                                     }));
        auto done = install_content_item(game, from_zip(ContentKind::Car, "abc", archive, "abc/"),
                                         std::nullopt, false);
        // An entry that may not be written is dropped without an error, whereas a damaged one, as
        // in the next test, fails the whole install.
        ASSERT_TRUE(done) << c.what << ": " << error_of(done);
        // The whole temporary folder is compared and not just the game, so a file that climbed out
        // of the destination but stayed in there would be seen. The archive lies there too and is
        // therefore listed with its own bytes.
        EXPECT_EQ(tree_below(temp.path()),
                  (Files{"game/", "game/content/", "game/content/cars/", "game/content/cars/abc/",
                         "game/content/cars/abc/data.acd=d", "game/content/cars/abc/ui/",
                         "game/content/cars/abc/ui/ui_car.json=u",
                         "pack.zip=" + *platform::read_file(archive), "sentinel/", "sentinel/keep.txt=keep"}))
            << c.what;
    }
}

TEST(InstallItem, BrokenArchivesFailWithTheEntryAndWriteNothing) {
    const std::string_view k_damaged = "its compressed data is damaged, so the archive cannot be installed";
    const TempGame temp;
    const std::string& game = temp.game;
    // Two cases put these 20000 bytes behind a declared size of 10. Stored, the excess is reported
    // as such; deflated, the same mismatch is reported as damaged data.
    std::string long_entry(20000, 'x');
    const struct {
        std::string_view name;
        zip::forge::Entry bad;
        std::string_view reader_text;
    } cases[] = {
        {"crc.zip", {.name = "abc/b.kn5", .data = "bytes", .crc = 7u}, "Invalid checksum"},
        {"long.zip",
         {.name = "abc/b.kn5", .data = long_entry, .declared_size = 10u},
         "File is larger than its declared uncompressed size"},
        {"runs-on.zip",
         {.name = "abc/b.kn5", .data = long_entry, .deflate = true, .declared_size = 10u},
         k_damaged},
        {"damaged.zip",
         {.name = "abc/b.kn5", .data = "bytes", .deflate = true, .body = "\xff\xff\xff\xff"},
         k_damaged},
        {"encrypted.zip",
         {.name = "abc/b.kn5", .data = "bytes", .encrypted = true},
         "it is encrypted, so the archive cannot be installed"},
    };
    for (const auto& c : cases) {
        // The bad entry follows a good one, so there may already be part of a copy to throw away
        // when the failure comes.
        std::string archive =
            temp.write(c.name, zip::forge::archive({{.name = "abc/a.ini", .data = "a"}, c.bad}));
        auto done = install_content_item(game, from_zip(ContentKind::Car, "abc", archive, "abc/"),
                                         std::nullopt, true);
        // The message gives the place in the game where the entry would have ended up, then the
        // reason.
        EXPECT_EQ(error_of(done),
                  native(temp / "game/content/cars/abc/b.kn5") + ": " + std::string(c.reader_text))
            << c.name;
        // The container folders are made before the copy starts and stay behind after a failure;
        // the car's own folder must not appear.
        EXPECT_EQ(tree_below(game), (Files{"content/", "content/cars/"})) << c.name;
    }

    // A replace that fails leaves the old item as it was.
    std::string old_folder = temp / "game/content/cars/abc";
    temp.write("game/content/cars/abc/old.kn5", std::string(5000, 'o'));
    temp.write("game/content/cars/abc/ui/ui_car.json", "{\"name\":\"Old\"}");
    Files before = tree_below(old_folder);
    // This archive is still there from the loop above and fails on its checksum. The two installs
    // after it fail for another reason: their archive or folder does not exist.
    std::string broken = temp / "crc.zip";
    EXPECT_FALSE(
        install_content_item(game, from_zip(ContentKind::Car, "abc", broken, "abc/"), std::nullopt, true));
    // The list covers the whole cars folder, so anything visible left beside the old car would
    // count as well.
    EXPECT_EQ(tree_below(temp / "game/content/cars"),
              (Files{"abc/", "abc/old.kn5=" + std::string(5000, 'o'), "abc/ui/",
                     "abc/ui/ui_car.json={\"name\":\"Old\"}"}));
    EXPECT_FALSE(install_content_item(game, from_zip(ContentKind::Car, "abc", temp / "gone.zip", "abc/"),
                                      std::nullopt, true));
    EXPECT_EQ(tree_below(old_folder), before);
    // A missing source folder has a text of its own, which names the source and not the
    // destination.
    EXPECT_EQ(error_of(install_content_item(game, car_from_folder("abc", temp / "gone"), std::nullopt, true)),
              temp / "gone" + ": the folder is not there anymore");
    EXPECT_EQ(tree_below(old_folder), before);
}

// A copy that cannot be written names the item's own path, never the hidden folder it is made in.
TEST(InstallItem, AFailedCopyNamesTheItemsOwnPath) {
    const TempGame temp;
    const std::string& game = temp.game;
    // Both archives hold "x" as a file and again as the parent of "x/y", which no folder tree can
    // have. The clash arises inside the hidden copy, so the path in the message has to be turned
    // back into the one in the game.
    const struct {
        FoundItem item;
        std::string blocked;
    } cases[] = {
        {from_zip(ContentKind::Car, "abc",
                  temp.write("car.zip", zip::forge::archive({{.name = "abc/x", .data = "a file"},
                                                             {.name = "abc/x/y", .data = "below it"}})),
                  "abc/"),
         native(temp / "game/content/cars/abc/x")},
        {from_zip(
             ContentKind::ShaderPatch, "patch",
             temp.write("patch.zip", zip::forge::archive({{.name = "extension/x", .data = "a file"},
                                                          {.name = "extension/x/y", .data = "below it"}})),
             ""),
         native(temp / "game/extension/x")},
    };
    for (const auto& c : cases) {
        const std::string said = error_of(install_content_item(game, c.item, std::nullopt, true));
        // Only the path before the colon is compared; the reason after it is left open.
        EXPECT_TRUE(said.starts_with(c.blocked + ": ")) << said;
        EXPECT_EQ(said.find(".installing"), std::string::npos) << said;
        // Neither the hidden copy nor the journal of the failed install may remain.
        EXPECT_EQ(hidden_below(game), Files{}) << said;
    }
}

TEST(InstallItem, ArchivesThatWouldUnpackBeyondReasonWriteNothing) {
    const TempGame temp;
    const std::string& game = temp.game;
    // The sizes are merely declared: the entries carry one byte or none, so the test needs no
    // large files, and the refusal has to rest on the declared sizes.
    const std::uint32_t four_gb = 4'000'000'000u;
    const struct {
        std::string_view name;
        // bomb.zip is a few hundred bytes long, so a thousand times its size is under a megabyte,
        // against 4,000,000,001 bytes declared. huge.zip adds up to 12,000,000,000 and meets the
        // fixed ceiling. In wrapping.zip four times 2^62 is 2^64, which would wrap to 0 and leave
        // just the one byte of e.ini; its message gives no amount, as the sum does not fit.
        std::vector<zip::forge::Entry> entries;
        std::string_view said;
    } cases[] = {
        // Far more than a thousand times its own size.
        {"bomb.zip",
         {{.name = "abc/data.acd", .data = "d"},
          {.name = "abc/huge.kn5", .data = "s", .declared_size = four_gb}},
         " would unpack to 4.0 GB \u2014 nothing was written"},
        // More than any car, circuit or patch, whatever the archive's size.
        {"huge.zip",
         {{.name = "abc/a.kn5", .declared_size = four_gb},
          {.name = "abc/b.kn5", .declared_size = four_gb},
          {.name = "abc/c.kn5", .declared_size = four_gb}},
         " would unpack to 12.0 GB, more than any car, circuit or patch \u2014 nothing was written"},
        // Sizes whose sum runs past 64 bits and would wrap round to a few bytes.
        {"wrapping.zip",
         {{.name = "abc/a.kn5", .data = "a", .declared_size = std::uint64_t{1} << 62},
          {.name = "abc/b.kn5", .data = "b", .declared_size = std::uint64_t{1} << 62},
          {.name = "abc/c.kn5", .data = "c", .declared_size = std::uint64_t{1} << 62},
          {.name = "abc/d.kn5", .data = "d", .declared_size = std::uint64_t{1} << 62},
          {.name = "abc/e.ini", .data = "e"}},
         " would unpack to more than any car, circuit or patch \u2014 nothing was written"},
    };
    for (const auto& c : cases) {
        std::string archive = temp.write(c.name, zip::forge::archive(c.entries));
        auto done = install_content_item(game, from_zip(ContentKind::Car, "abc", archive, "abc/"),
                                         std::nullopt, false);
        EXPECT_EQ(error_of(done), archive + std::string(c.said));
        // Not even content/ is there: the sum is checked before the first folder is made, unlike
        // the failures that only come up while unpacking.
        EXPECT_EQ(tree_below(game), Files{}) << c.name;
    }
}

TEST(InstallItem, NamesTheGameCannotTakeAsFoldersAreRefused) {
    const TempGame temp;
    const std::string& game = temp.game;
    temp.write("drop/x.dds", "dds");
    const struct {
        std::string id;
        std::optional<std::string> car;
        // The message quotes the offending name as it was given, even when it is empty or holds a
        // NUL byte; that row passes the length 3, as the literal would otherwise end at the NUL.
        std::string refused;
    } cases[] = {
        {"", std::nullopt, ""},
        {".", std::nullopt, "."},
        {"..", std::nullopt, ".."},
        {"a/b", std::nullopt, "a/b"},
        {"a\\b", std::nullopt, "a\\b"},
        {"c:", std::nullopt, "c:"},
        {"C:evil", std::nullopt, "C:evil"},
        {"nul", std::nullopt, "nul"},
        {std::string("a\0b", 3), std::nullopt, std::string("a\0b", 3)},
        {"red", "..", ".."},
        {"red", "abc/../..", "abc/../.."},
    };
    for (const auto& c : cases) {
        // A row with a car makes a livery whose own name "red" is fine, so it is the car's name
        // that is refused; a row without one makes a car with a bad id. The source folder exists,
        // so the name is the only obstacle.
        FoundItem item{c.id, std::nullopt, c.car, FolderSource{temp / "drop"},
                       c.car ? ContentKind::Livery : ContentKind::Car};
        // With `replace` set, an id of ".." would stand for the content folder and an empty one
        // for all cars, so the name has to be refused before anything is set aside.
        EXPECT_EQ(error_of(install_content_item(game, item, std::nullopt, true)),
                  c.refused + " cannot be a folder name in the game");
        EXPECT_EQ(installed_item_path(item, game, std::nullopt), std::nullopt);
    }
    // The car chosen on the DRIVE page is held to the same rule.
    FoundItem livery{"red", std::nullopt, std::nullopt, FolderSource{temp / "drop"}, ContentKind::Livery};
    EXPECT_EQ(error_of(install_content_item(game, livery, "..", true)),
              ".. cannot be a folder name in the game");
    EXPECT_EQ(tree_below(game), Files{});
}

TEST(InstallItem, ASourceThatIsItsOwnDestinationIsRefused) {
    const TempGame temp;
    const std::string& game = temp.game;
    temp.write("game/content/cars/abc/data.acd", "d");
    temp.write("game/content/cars/abc/ui/ui_car.json", "{}");
    temp.write("game/dwrite.dll", "MZ");
    temp.write("game/extension/x.ini", "x");
    std::string inside_zip =
        temp.write("game/content/cars/abc/pack.zip", zip::forge::archive({{.name = "abc/data.acd"}}));
    // A replace moves the old item aside before the new one goes in, so a source at or inside the
    // destination would be moved along with it. "The whole game" is the opposite case: the
    // destination content/cars/cars lies inside the source, and the copy would run into itself.
    const struct {
        std::string_view what;
        FoundItem item;
        std::string source;
    } cases[] = {
        {"its own folder", car_from_folder("abc", temp / "game/content/cars/abc"),
         temp / "game/content/cars/abc"},
        {"a folder inside it", car_from_folder("abc", temp / "game/content/cars/abc/ui"),
         temp / "game/content/cars/abc/ui"},
        {"the whole game", car_from_folder("cars", temp / "game"), temp / "game"},
        {"the game as the patch",
         FoundItem{"game", std::nullopt, std::nullopt, FolderSource{temp / "game"}, ContentKind::ShaderPatch},
         temp / "game"},
        {"an archive inside it", from_zip(ContentKind::Car, "abc", inside_zip, "abc/"), inside_zip},
    };
    Files before = tree_below(game);
    for (const auto& c : cases) {
        EXPECT_EQ(error_of(install_content_item(game, c.item, std::nullopt, true)),
                  c.source + " is where it would go \u2014 nothing was copied")
            << c.what;
    }
    // One comparison serves all the rows, because none of them may change anything.
    EXPECT_EQ(tree_below(game), before);
}

TEST(InstallItem, FolderCopiesSkipLinksAndStopAtTheFirstFailure) {
    const TempGame temp;
    const std::string& game = temp.game;
    temp.write("secret/key.txt", "secret");
    temp.write("drop/abc/data.acd", "d");
    std::error_code error;
    // Where links cannot be made, `error` takes the failure and the copy has no link to skip; the
    // expected tree is the same either way.
    std::filesystem::create_directory_symlink(std::filesystem::u8path(temp / "secret"),
                                              std::filesystem::u8path(temp / "drop/abc/linked"), error);
    ASSERT_TRUE(install_content_item(game, car_from_folder("abc", temp / "drop/abc"), std::nullopt, false));
    // Neither "linked" nor key.txt arrives: a link is left out and not followed, so a drop cannot
    // bring in files from outside its folder.
    EXPECT_EQ(tree_below(temp / "game/content/cars/abc"), (Files{"data.acd=d"}));

    // A file where the container folder should be.
    temp.write("game/content/tracks", "not a folder");
    temp.write("drop/spa/ai/fast_lane.ai", "ai");
    FoundItem track{"spa", std::nullopt, std::nullopt, FolderSource{temp / "drop/spa"}, ContentKind::Track};
    auto done = install_content_item(game, track, std::nullopt, false);
    ASSERT_FALSE(done);
    // Nothing lies at the destination itself, so this counts as an Io failure and not as
    // AlreadyThere.
    EXPECT_EQ(done.error().kind, AddingError::Kind::Io);
}

TEST(InstallWorker, SendsOneMessageAndEnds) {
    const TempGame temp;
    const std::string& game = temp.game;
    temp.write("drop/abc/data.acd", "d");
    auto progress = std::make_shared<InstallProgress>();
    auto receiver =
        start_install_mod(game, car_from_folder("abc", temp / "drop/abc"), std::nullopt, false, progress);
    ASSERT_TRUE(receiver);
    auto message = receiver->receive();
    ASSERT_TRUE(message);
    EXPECT_EQ(*message, InstallMessage(native(temp / "game/content/cars/abc")));
    // The second receive comes back empty, because the sender is gone once the worker has sent its
    // message and ended.
    EXPECT_FALSE(receiver->receive());
    EXPECT_EQ(progress->written.load(), progress->expected.load());

    // The car is there now, so this install is refused. The start itself still succeeds, as the
    // refusal travels as the message, and an install without a progress object is allowed.
    auto refused = start_install_mod(game, car_from_folder("abc", temp / "drop/abc"), std::nullopt, false);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->receive(),
              InstallMessage(fail(native(temp / "game/content/cars/abc") + " is already there")));
}

}  // namespace
}  // namespace vd::ac
