/*
 * Checks how Steam's folders, its libraries, the game folder and the login account are found. The
 * text readers get literals; the searches run on a temporary tree that FakeDrives presents as
 * drives, so that C/Steam in the tree answers for C:\Steam, while FakeOs supplies the registry,
 * environment and drive mask. The FindGame tests share the Machine fixture, whose record of asked
 * paths shows the order of the search as well as its result.
 */
#include "games/assetto_corsa/machine/steam.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "games/assetto_corsa/machine/game_folder.h"
#include "platform/fake/fake_os.h"
#include "support/test_world.h"

namespace vd::ac {
namespace {

using platform::FakeOs;
using platform::TempFolder;
using ::testing::ElementsAre;
using testing::FakeDrives;
using testing::slashed;

// Bit 0 of the mask stands for A:, as drive_roots reads it, so C: is bit 2 and D: is bit 3.
constexpr std::uint32_t k_c = 1u << 2;
constexpr std::uint32_t k_d = 1u << 3;

// Brings results into the forward-slash form in which the expected paths are written.
std::vector<std::string> slashed_all(const std::vector<std::string>& paths) {
    std::vector<std::string> out;
    for (const auto& p : paths)
        out.push_back(slashed(p));
    return out;
}

TEST(LibraryFolders, ReadsBothLayoutsAndBrokenFiles) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> want;
    };
    // Text that parses is read as a tree, where only numbered keys or a "path" inside a block
    // count; "TimeNextStatsReport" is neither. Text cut short falls back to library_lines, which
    // takes a value without a closing quote to the end of its line and halves doubled backslashes
    // itself: four in the file become two in the result. The binary case gives its length of 6
    // because its first byte is a NUL, which would otherwise end the string at once.
    const std::vector<Case> cases = {
        {"current layout",
         "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"C:\\\\Program Files (x86)\\\\Steam\"\n"
         "\t\t\"label\"\t\t\"\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"244210\"\t\t\"1\"\n\t\t}\n\t}\n"
         "\t\"1\"\r\n\t{\r\n\t\t\"path\"\t\t\"D:\\\\SteamLibrary\"\r\n\t}\r\n}\n",
         {"C:\\Program Files (x86)\\Steam", "D:\\SteamLibrary"}},
        {"older layout",
         "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1700000000\"\n\t\"ContentStatsID\"\t\t\"-"
         "42\"\n"
         "\t\"1\"\t\t\"D:\\\\Games\\\\Steam\"\n\t\"2\"\t\t\"E:\\\\SteamLibrary\"\n}\n",
         {"D:\\Games\\Steam", "E:\\SteamLibrary"}},
        {"a key written Path is not the path", "\"libraryfolders\" { \"0\" { \"Path\" \"D:\\\\X\" } }", {}},
        {"cut short: lines still read",
         "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"D:\\\\\\\\Lib\"\n",
         {"D:\\\\Lib"}},
        {"cut short inside the value", "\"libraryfolders\"\n{\n\"0\"\n{\n\"path\"  \"D:\\\\Lib", {"D:\\Lib"}},
        {"cut short: path without value", "\"libraryfolders\" {\n\"0\" {\n\"path\"\n", {}},
        {"not a Steam file", std::string("\x00\x01\xff{{{", 6), {}},
        {"empty", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read_library_folders(c.text), c.want) << c.name;
}

TEST(SteamFolders, RegistryEnvironmentAndDrivesInOrderOnceEach) {
    TempFolder tree;
    tree.make_folder("C/Steam");
    tree.make_folder("C/Program Files (x86)/Steam");
    tree.make_folder("D/SteamLibrary");
    FakeOs os;
    os.set_drive_mask(k_c | k_d);
    // First in search order but not in the tree, so it is dropped by the existence check.
    os.set_registry_text("HKCU\\Software\\Valve\\Steam", "SteamPath", "c:/missing/steam");
    // The explicit length keeps the NUL inside the value. registry_path cuts there, which leaves
    // C:\Steam.
    os.set_registry_text("HKLM\\SOFTWARE\\WOW6432Node\\Valve\\Steam", "InstallPath",
                         std::string("C:\\Steam\0junk", 12));
    // The same place as the value before it apart from the closing backslash, so it must not
    // appear a second time. The guess C:\Steam from the drive list is dropped likewise.
    os.set_registry_text("HKLM\\SOFTWARE\\Valve\\Steam", "InstallPath", "C:\\Steam\\");
    os.set_env("ProgramFiles(x86)", "C:\\Program Files (x86)");
    os.set_env("ProgramFiles", "");
    // Bytes that are not UTF-8 are skipped before a path is built from them, as is the empty
    // variable above.
    os.set_env("ProgramW6432", "\xff\xfe");
    FakeDrives drives(tree);
    // Program Files comes second because the environment is read before the drives are guessed;
    // D:/SteamLibrary is found by guessing alone.
    EXPECT_THAT(slashed_all(steam_path_from_registry(os, drives)),
                ElementsAre("C:/Steam", "C:/Program Files (x86)/Steam", "D:/SteamLibrary"));
}

// Lays out a machine: C: and D:, Steam in C:\Steam with a library file naming D:\Lib, itself again, and a
// library that does not exist.
struct Machine {
    // Members are initialised in the order they are declared, and `drives` is built from `tree`,
    // so `tree` has to stay above it.
    TempFolder tree;
    FakeOs os;
    FakeDrives drives{tree};
    Machine() {
        os.set_drive_mask(k_c | k_d);
        os.set_registry_text("HKCU\\Software\\Valve\\Steam", "SteamPath", "C:\\Steam");
        // Writing this file also creates C/Steam. Without that folder steam_path_from_registry
        // would drop the registry's value and the library file would not be read.
        tree.write(
            "C/Steam/steamapps/libraryfolders.vdf",
            "\"libraryfolders\"\n{\n\"0\" { \"path\" \"C:\\\\Steam\" }\n\"1\" { \"path\" \"D:\\\\Lib\" }\n"
            "\"2\" { \"path\" \"Q:\\\\Gone\" }\n}\n");
    }
    // The record is cleared first, so candidates() tells only about the latest call.
    std::optional<std::string> find(const std::optional<std::string>& set = std::nullopt) {
        drives.asked.clear();
        auto found = find_game(os, set, drives);
        return found ? std::optional(slashed(*found)) : std::nullopt;
    }
    // The game folder candidates asked, in order.
    std::vector<std::string> candidates() const {
        std::vector<std::string> out;
        // Other paths are asked on the way, such as Steam's own folders. The two endings pick out
        // the game: libraries are asked for the assettocorsa folder itself, copies installed by
        // hand for content/cars inside it.
        for (const auto& p : drives.asked) {
            if (p.ends_with("assettocorsa") || p.ends_with("content/cars")) out.push_back(p);
        }
        return out;
    }
};

TEST(FindGame, AsksEveryCandidateInOrder) {
    Machine m;
    EXPECT_EQ(m.find(), std::nullopt);
    // Nothing is found, so the search runs to its end. C:/Steam appears once although the
    // registry, the library file and the drive guesses all name it, which leaves C: two usual
    // libraries against three on D:. Q:/Gone is asked although no such drive is reported, because
    // steam_libraries does not test its entries for existence.
    EXPECT_THAT(m.candidates(),
                ElementsAre(
                    // libraries: Steam, what its file names, then the usual ones per drive
                    "C:/Steam/steamapps/common/assettocorsa", "D:/Lib/steamapps/common/assettocorsa",
                    "Q:/Gone/steamapps/common/assettocorsa", "C:/SteamLibrary/steamapps/common/assettocorsa",
                    "C:/Games/SteamLibrary/steamapps/common/assettocorsa",
                    "D:/SteamLibrary/steamapps/common/assettocorsa", "D:/Steam/steamapps/common/assettocorsa",
                    "D:/Games/SteamLibrary/steamapps/common/assettocorsa",
                    // copies installed by hand
                    "C:/assettocorsa/content/cars", "C:/Games/assettocorsa/content/cars",
                    "C:/Games/Assetto Corsa/content/cars", "D:/assettocorsa/content/cars",
                    "D:/Games/assettocorsa/content/cars", "D:/Games/Assetto Corsa/content/cars"));
}

TEST(FindGame, SetFolderWinsWhenItExists) {
    Machine m;
    m.tree.make_folder("D/Lib/steamapps/common/assettocorsa");
    std::string file = m.tree.write("elsewhere/ac.txt", "not a folder");
    EXPECT_EQ(m.find(file), slashed(file));  // used as given, even a file
    // A set folder that does not exist, or an empty one, does not end the search: it goes on to
    // the libraries.
    EXPECT_EQ(m.find(m.tree / "missing"), "D:/Lib/steamapps/common/assettocorsa");
    EXPECT_EQ(m.find(""), "D:/Lib/steamapps/common/assettocorsa");
}

TEST(FindGame, LibraryHitsAndHandInstalledCopies) {
    {
        Machine m;  // a file named assettocorsa is accepted by the library pass
        m.tree.write("D/Lib/steamapps/common/assettocorsa", "x");
        // The copy on C: loses to the library on D:, since all libraries are asked before any copy
        // installed by hand.
        m.tree.make_folder("C/assettocorsa/content/cars");
        EXPECT_EQ(m.find(), "D:/Lib/steamapps/common/assettocorsa");
    }
    {
        Machine m;
        m.tree.make_folder("D/assettocorsa/content/cars");
        m.tree.make_folder("C/Games/Assetto Corsa/content/cars");
        m.tree.make_folder("C/Games/assettocorsa/content");  // no cars: not a game
        // Drives go before names: every spelling on C: is tried before D:/assettocorsa. Adding
        // C:/assettocorsa afterwards wins, as it is the first candidate on that drive.
        EXPECT_EQ(m.find(), "C:/Games/Assetto Corsa");
        m.tree.make_folder("C/assettocorsa/content/cars");
        EXPECT_EQ(m.find(), "C:/assettocorsa");
    }
    {
        Machine m;  // no drives reported: only Steam's own folders lead to the game
        m.os.set_drive_mask(0);
        m.tree.make_folder("C/assettocorsa/content/cars");
        // With an empty mask the copy on C: is not even guessed at. Steam's folder is still known
        // from the registry, so the game is found once it lies there.
        EXPECT_EQ(m.find(), std::nullopt);
        m.tree.make_folder("C/Steam/steamapps/common/assettocorsa");
        EXPECT_EQ(m.find(), "C:/Steam/steamapps/common/assettocorsa");
    }
}

TEST(FindGame, SurvivesHostileLibraryFiles) {
    Machine m;
    // D:\Lib is not among the usual library folders, so only an accepted entry in the library file
    // could lead to this game. Each text below replaces the file and must leave it unfound.
    m.tree.make_folder("D/Lib/steamapps/common/assettocorsa");
    const std::string files[] = {
        std::string(k_steam_file_limit + 1, '{'),  // too large to be Steam's
        std::string("\"libraryfolders\" { \"1\" { \"path\" \"D:\\\\Lib\xff\" } }"),  // not UTF-8
        std::string(100000, '}'),
        std::string(100000, '"'),
    };
    for (const std::string& text : files) {
        m.tree.write("C/Steam/steamapps/libraryfolders.vdf", text);
        EXPECT_EQ(m.find(), std::nullopt);
    }
}

TEST(LoginUsers, ChoosesByMarksThenFileOrder) {
    // Every block starts with an account name, and `body` adds whole lines to it. Line breaks
    // matter because choose_login_user works line by line.
    auto block = [](std::string id, std::string body) {
        return "\t\"" + id + "\"\n\t{\n\t\t\"AccountName\"\t\t\"acc" + id + "\"\n" + body + "\t}\n";
    };
    auto file = [](std::string blocks) { return "\"users\"\n{\n" + blocks + "}\n"; };
    const std::string auto_login = "\t\t\"AutoLogin\"\t\t\"1\"\n";
    const std::string most_recent = "\t\t\"MostRecent\"\t\t\"1\"\n";
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> want;
    };
    // MostRecent always sets priority 0 and AutoLogin sets 1 only where 0 is not set yet, so the
    // order of the marks within a block is free; the stable sort keeps file order among equals. A
    // block counts only once its closing brace is read. In "unclosed block dropped", the line "6"
    // replaces the open account 5 together with its mark, so 6 is the answer.
    const std::vector<Case> cases = {
        {"only account, unmarked", file(block("1", "")), "1"},
        {"most recent beats auto login",
         file(block("1", "") + block("2", auto_login) + block("3", most_recent)), "3"},
        {"auto login beats file order", file(block("1", "") + block("2", auto_login) + block("3", "")), "2"},
        {"file order", file(block("1", "") + block("2", "")), "1"},
        {"both marks, either order", file(block("1", auto_login) + block("2", most_recent + auto_login)),
         "2"},
        {"both marks, other order", file(block("1", auto_login) + block("2", auto_login + most_recent)), "2"},
        {"MostRecent 0 or 11 changes nothing",
         file(block("1", "") + block("2", "\t\t\"MostRecent\"\t\t\"0\"\n") +
              block("3", "\t\t\"MostRecent\" \"11\"\n")),
         "1"},
        {"key in other case ignored", file(block("1", "") + block("2", "\t\t\"mostrecent\"\t\t\"1\"\n")),
         "1"},
        {"non-digit key opens no block", file("\t\"12 3\"\n\t{\n\t\t\"AccountName\" \"x\"\n\t}\n"),
         std::nullopt},
        {"unclosed block dropped",
         "\"users\"\n{\n\t\"5\"\n\t{\n\t\t\"MostRecent\" \"1\"\n\t\"6\"\n\t{\n\t}\n}\n", "6"},
        {"unclosed at the end", "\"users\"\n{\n\t\"5\"\n\t{\n", std::nullopt},
        {"CRLF", "\"users\"\r\n{\r\n\t\"9\"\r\n\t{\r\n\t}\r\n}\r\n", "9"},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) {
        auto user = choose_login_user(c.text);
        EXPECT_EQ(user ? std::optional(user->steam_id) : std::nullopt, c.want) << c.name;
    }
}

TEST(LoginUsers, NamesAsSteamWritesThem) {
    // Only a line of two tokens sets a field. The second PersonaName line gives three:
    // PersonaName, Fast and Eddie.
    auto user = choose_login_user(
        "\"users\"\n{\n\t\"7656119\"\n\t{\n\t\t\"AccountName\"\t\t\"racer\"\n"
        "\t\t\"PersonaName\"\t\t\"\"\n\t\t\"PersonaName\"\t\t\"Fast \"Eddie\"\"\n\t}\n}\n");
    ASSERT_TRUE(user);
    // An empty value leaves one token and a quote inside a name splits the line: both lines are ignored.
    EXPECT_EQ(*user, (SteamUser{"7656119", "racer", ""}));

    // A block whose closing line is missing takes the names of a following non-digit block.
    user = choose_login_user("\"1\"\n{\n\"AccountName\" \"a\"\n\"x y\"\n{\n\"AccountName\" \"b\"\n}\n");
    ASSERT_TRUE(user);
    // The key "x y" is not all digits, so account 1 stays open and the second AccountName
    // overwrites "a" before the brace closes the block.
    EXPECT_EQ(user->account_name, "b");
}

TEST(LoginUsers, ReadsOnlyTheFirstSteamFolderWithTheFile) {
    TempFolder tree;
    FakeOs os;
    os.set_registry_text("HKCU\\Software\\Valve\\Steam", "SteamPath", tree.make_folder("one"));
    os.set_registry_text("HKLM\\SOFTWARE\\Valve\\Steam", "InstallPath", tree.make_folder("two"));
    os.set_steam_folder(tree.make_folder("three"));
    FakeDrives drives(tree);
    // This fails the is_file test, so the search moves on to "two".
    tree.make_folder("one/config/loginusers.vdf");  // a folder, not the file
    tree.write("two/config/loginusers.vdf", "\xff not text");
    tree.write("three/config/loginusers.vdf", "\"1\"\n{\n}\n");
    // "two" has the file, so its answer is final even when it yields no account; the good file in
    // "three" is not consulted.
    EXPECT_EQ(read_login_users(os, drives), std::nullopt);
    tree.write("two/config/loginusers.vdf", "\"2\"\n{\n}\n");
    EXPECT_EQ(read_login_users(os, drives)->steam_id, "2");
}

}  // namespace
}  // namespace vd::ac
