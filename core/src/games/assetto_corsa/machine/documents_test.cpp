/*
 * Checks how the player's Documents folder and the game's folder in it are found, and how
 * screenshots and replays are listed and sized. Each test that needs files builds them in its own
 * temporary tree and describes the machine through a FakeOs, so the results follow from what the
 * test has set up so far. The folder tests are split by platform: outside Windows the expected
 * answers lie inside the Proton prefix. Many checks depend on order, since folders are created
 * between calls to show the answer changing.
 */
#include "games/assetto_corsa/machine/documents.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fake/fake_os.h"
#include "platform/paths.h"
#include "support/test_world.h"

namespace vd::ac {
namespace {

using platform::FakeOs;
using platform::TempFolder;
using ::testing::ElementsAre;
using testing::FakeDrives;

#ifdef _WIN32
TEST(Documents, ConfiguredThenSystemFolder) {
    TempFolder tree;
    FakeOs os;
    FakeDrives files(tree);
    os.set_known_folder(platform::KnownFolder::Documents, tree / "home/Documents");

    EXPECT_EQ(user_documents_folder(os, std::nullopt, files), std::nullopt);  // reported but not on disk
    tree.make_folder("home/Documents");
    EXPECT_EQ(user_documents_folder(os, std::nullopt, files), (tree / "home/Documents"));
    // An empty setting counts as unset, and a set path that is not on disk falls back to the
    // system folder as well.
    EXPECT_EQ(user_documents_folder(os, "", files), (tree / "home/Documents"));
    EXPECT_EQ(user_documents_folder(os, (tree / "nowhere"), files), (tree / "home/Documents"));

    // Existence is the only test a set path must pass: a plain file comes back unchanged, and the
    // game's folder name is still joined to it.
    std::string file = tree.write("set/docs.txt", "a file is used as given");
    EXPECT_EQ(user_documents_folder(os, file, files), file);
    EXPECT_EQ(game_documents_folder(os, file, files), platform::join(file, "Assetto Corsa"));

    // With neither a set path nor a system folder there is no base to join the game's name to, so
    // the result is none and not a bare "Assetto Corsa".
    os.set_known_folder(platform::KnownFolder::Documents, std::nullopt);
    EXPECT_EQ(game_documents_folder(os, std::nullopt, files), std::nullopt);
}
#else
// Under Proton the game reads its prefix's Documents folder and no other.
TEST(Documents, UnderProtonOnlyThePrefixIsRead) {
    TempFolder tree;
    FakeOs os;
    FakeDrives files(tree);
    // This system Documents folder exists on disk, yet no expected result below names it.
    os.set_known_folder(platform::KnownFolder::Documents, tree.make_folder("home/Documents"));
    const std::string native = tree.make_folder("home/Elsewhere");
    os.set_steam_folder(tree.make_folder("home/.steam/steam"));
    tree.write("home/.steam/steam/steamapps/libraryfolders.vdf",
               "\"libraryfolders\" { \"0\" { \"path\" \"" + (tree / "home/.steam/steam") +
                   "\" } \"1\" { \"path\" \"" + (tree / "games") + "\" } }");

    // Before the game's first start there is nowhere the game reads: nothing is offered for writing.
    EXPECT_EQ(find_game_places(os, std::nullopt, files), GamePlaces{});
    // The third value holds a configured folder that was not used; it is reported even while there
    // is no prefix to use in its place.
    EXPECT_EQ(find_game_places(os, native, files), (GamePlaces{std::nullopt, std::nullopt, native}));

    // The prefix sits in the second library of the list, so finding it proves the search goes
    // beyond Steam's own folder.
    const std::string prefix = tree / "games/steamapps/compatdata/244210";
    const std::string documents =
        tree.make_folder("games/steamapps/compatdata/244210/pfx/drive_c/users/steamuser/Documents");
    EXPECT_EQ(find_game_places(os, std::nullopt, files), (GamePlaces{documents, prefix, std::nullopt}));
    EXPECT_EQ(game_documents_folder(os, std::nullopt, files), platform::join(documents, "Assetto Corsa"));

    // A native folder named in the shared configuration is set aside and said so; one inside the prefix
    // is the player's own choice.
    const GamePlaces aside = find_game_places(os, native, files);
    EXPECT_EQ(aside, (GamePlaces{documents, prefix, native}));
    EXPECT_EQ(set_aside_warning(aside), native + " is not read by the game under Proton \u2014 its own " +
                                            documents + " is used instead");
    // The folder differs from the prefix's usual Documents, so getting it back shows that the
    // configured choice wins there.
    const std::string inside =
        tree.make_folder("games/steamapps/compatdata/244210/pfx/drive_c/users/steamuser/My Documents");
    EXPECT_EQ(find_game_places(os, inside, files), (GamePlaces{inside, prefix, std::nullopt}));
    EXPECT_EQ(set_aside_warning(find_game_places(os, inside, files)), std::nullopt);
}
#endif

TEST(Documents, MediaFolders) {
    EXPECT_EQ(replays_folder("/d/Assetto Corsa"), platform::join("/d/Assetto Corsa", "replay"));
    EXPECT_EQ(screens_folder("/d/Assetto Corsa"), platform::join("/d/Assetto Corsa", "screens"));
}

TEST(MediaFiles, MatchingPlainFilesNewestFirst) {
#ifdef _WIN32
    GTEST_SKIP() << "the fixture needs names that differ only in case and a symbolic link";
#endif
    TempFolder tree;
    using std::filesystem::last_write_time;
    // One number sets both the size in bytes and the modification time, so "shot.Png" with 30 is
    // 30 bytes long and 30 seconds past the base.
    auto at = [&](const std::string& name, int seconds) {
        std::string path = tree.write("screens/" + name, std::string(static_cast<std::size_t>(seconds), 'x'));
        last_write_time(path, std::filesystem::file_time_type(std::chrono::seconds(1'700'000'000 + seconds)));
    };
    at("SHOT.PNG", 10);
    at("shot.Png", 30);
    at("b.jpg", 20);
    // Shares its time with b.jpg and is written after it; the expected order puts "a.b" first, so
    // ties go by name.
    at("a.b.png", 20);
    at("x.bmp", 5);
    // This and the next two are the newest files, so they would head the list if accepted: one
    // ends in .txt, one has no extension and one is nothing but an extension.
    at("shot.png.txt", 40);
    at("shot", 40);
    at(".png", 40);
    // A folder, a file one level down and a symbolic link all carry a matching extension, and none
    // of them may be listed.
    tree.make_folder("screens/old.png");
    tree.write("screens/deeper/inside.png", "x");
    std::filesystem::create_symlink((tree / "screens/b.jpg"), (tree / "screens/x.png"));

    auto files = list_media_files((tree / "screens"), k_screenshot_extensions);
    std::vector<std::string> names;
    for (const MediaFile& f : files)
        names.push_back(f.name);
    // By time the order is 30, 20, 20, 10, 5. A name loses only its last extension, so "a.b.png"
    // shows as "a.b".
    EXPECT_THAT(names, ElementsAre("shot", "a.b", "b", "SHOT", "x"));
    EXPECT_EQ(files[0].path, (tree / "screens/shot.Png"));
    EXPECT_EQ(files[0].size, 30u);
    // The epoch of the file clock differs between standard libraries, so the expected value is
    // converted to system time before its nanoseconds are counted.
    const auto set_at = [](int seconds) {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::file_clock::to_sys(
                       std::filesystem::file_time_type(std::chrono::seconds(1'700'000'000 + seconds)))
                       .time_since_epoch())
            .count();
    };
    EXPECT_EQ(files[0].modified_ns, set_at(30));
    EXPECT_EQ(files[3].modified_ns, set_at(10));

    EXPECT_TRUE(list_media_files((tree / "screens"), k_replay_extensions).empty());
    EXPECT_TRUE(list_media_files((tree / "missing"), k_screenshot_extensions).empty());
}

TEST(MediaFiles, ANameInAnotherEncodingIsListedWithAPathThatLeadsToIt) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows names are always Unicode";
#endif
    TempFolder tree;
    // The lone byte E9 is not valid UTF-8. The shown name gets the replacement character U+FFFD in
    // its place, while the path must keep the raw byte or the file could not be opened.
    tree.write("replay/r\xE9play.acreplay", "replay");
    auto files = list_media_files(tree / "replay", k_replay_extensions);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name, "r\xEF\xBF\xBDplay");
    EXPECT_EQ(platform::read_file(files[0].path).value_or(""), "replay");
}

TEST(MediaFiles, SizeText) {
    // The unit is chosen before rounding: 1048575 bytes is just under 1 MB, so it stays in KB and
    // rounds up to 1024. Anything below 1 KB shows as 1 KB, even zero, and 1310720 bytes is
    // exactly 1.25 MB, which becomes 1.2.
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "1 KB"},
        {1023, "1 KB"},
        {1536, "2 KB"},
        {2047, "2 KB"},
        {2560, "2 KB"},  // halfway goes to the even digit
        {1048575, "1024 KB"},
        {1048576, "1.0 MB"},
        {1310720, "1.2 MB"},
        {1415577, "1.3 MB"},  // just below 1.35
        {1415578, "1.4 MB"},
        {1073741823, "1024.0 MB"},
        {1073741824, "1.0 GB"},
        {UINT64_MAX, "17179869184.0 GB"},
    };
    for (auto [bytes, want] : cases)
        EXPECT_EQ(size_text(bytes), want) << bytes;
}

}  // namespace
}  // namespace vd::ac
