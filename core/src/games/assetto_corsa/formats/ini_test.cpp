#include "games/assetto_corsa/formats/ini.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/fake/temp_folder.h"

namespace vd::ac {
namespace {

namespace fs = std::filesystem;

struct SetCase {
    const char* what;
    std::string text;
    const char* section;
    const char* key;
    const char* value;
    std::string expected;
};

TEST(IniSet, RewritesTheKeyKeepsTheRestAndReadsBack) {
    const SetCase cases[] = {
        {"a header with a comment is no header to ini_set", "[VIDEO] ; main\nWIDTH = 1920 # native\n",
         "VIDEO", "WIDTH", "800", "[VIDEO] ; main\nWIDTH = 1920 # native\n\n[VIDEO]\nWIDTH=800\n"},
        {"CRLF and no final line end; a new key closes its section", "[A]\r\nX=1\r\n\r\n[B]\r\nY=2", "A", "Z",
         "3", "[A]\nX=1\n\nZ=3\n[B]\nY=2\n"},
        {"both of two equal keys replaced in the caller's spelling", "[A]\nX=1 ; note\nX=2\n", "A", "x", "5",
         "[A]\nx=5\nx=5\n"},
        {"the key in a later occurrence of the section changes, nothing is added",
         "[A]\nX=1\n[B]\nY=7\n[a]\nY=2\n", "A", "Y", "3", "[A]\nX=1\n[B]\nY=7\n[a]\nY=3\n"},
        {"the key in every occurrence changes", "[A]\nK=1\n[B]\n[A]\nk = 2\n", "A", "K", "0",
         "[A]\nK=0\n[B]\n[A]\nK=0\n"},
        {"a missing key goes to the first occurrence only", "[A]\nX=1\n[B]\n[A]\nY=2\n", "A", "Z", "3",
         "[A]\nX=1\nZ=3\n[B]\n[A]\nY=2\n"},
        {"a key line before any header", "x=1\n", "S", "K", "V", "x=1\n\n[S]\nK=V\n"},
        {"no blank line added after a blank last line", "x=1\n   \n", "S", "K", "V", "x=1\n   \n[S]\nK=V\n"},
        {"empty text", "", "S", "K", "V", "[S]\nK=V\n"},
        {"the last section gets the key at the very end", "[A]\nX=1\n; tail", "a", "Y", "2",
         "[A]\nX=1\n; tail\nY=2\n"},
        {"a commented-out assignment never matches", "[VIDEO]\n;WIDTH=1024\n", "VIDEO", "WIDTH", "1",
         "[VIDEO]\n;WIDTH=1024\nWIDTH=1\n"},
        {"a lone CR stays in its line; spaces kept", "  [A]  \n a\rb \n X = 1\n", "A", "X", "2",
         "  [A]  \n a\rb \nX=2\n"},
        {"a BOM hides the first header", "\xEF\xBB\xBF[A]\nX=1\n", "A", "X", "2",
         "\xEF\xBB\xBF[A]\nX=1\n\n[A]\nX=2\n"},
    };
    for (const SetCase& c : cases) {
        const std::string set = ini_set(c.text, c.section, c.key, c.value);
        EXPECT_EQ(set, c.expected) << c.what;
        EXPECT_EQ(ini_get(set, c.section, c.key), c.value) << c.what;
    }
}

TEST(IniGet, ReadsTheLastValueOfTheWantedKey) {
    struct Case {
        std::string text;
        const char* section;
        const char* key;
        std::optional<std::string> expected;
    } cases[] = {
        {"[VIDEO] ; main\nWIDTH = 1920 # native\n", "VIDEO", "width", "1920"},
        {"[A]\nx=5\nX=2\n", "A", "X", "2"},
        {"[A]\nX=1\n[B]\n[A]\nY=2\n", "a", "Y", "2"},
        {"[A]\nY=1\n[B]\nY=9\n[A]\nZ=0\n", "A", "Y", "1"},
        {"[A]\nB=C=D\n=e\n", "A", "B", "C=D"},
        {"[A]\nB=C=D\n=e\n", "A", "", "e"},
        {"[A]\n#K=1\n", "A", "K", std::nullopt},
        {"K=1\n[A]\n", "A", "K", std::nullopt},
        {"[]\nK=1\n", "", "K", "1"},
        {"[\nK=1\n", "", "K", std::nullopt},
        {"[ A ]\r\nK = \xC2\xA0v w\xE3\x80\x80\r\n", "A", "K", "v w"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini_get(c.text, c.section, c.key), c.expected) << c.text;
}

TEST(ParseIniSections, MergesUpperCasesAndOrdersByLastHeader) {
    IniSections got = parse_ini_sections("[b]\nk=1\n[a]\n[B]\nK=2\nj = x ; c\n");
    IniSections expected = {{"A", {}}, {"B", {{"J", "x"}, {"K", "2"}}}};
    EXPECT_EQ(got, expected);

    got = parse_ini_sections(
        "before=1\n[s]\n# a=b\n[stra\xC3\x9F"
        "e]\nma\xC3\x9F=1\n[\xEF\xBB\xBF]\n");
    expected = {{"S", {{"# A", "b"}}}, {"STRASSE", {{"MASS", "1"}}}, {"\xEF\xBB\xBF", {}}};
    EXPECT_EQ(got, expected);

    EXPECT_TRUE(parse_ini_sections("").empty());
    EXPECT_TRUE(parse_ini_sections("\xEF\xBB\xBF[A]\nX=1").empty());
}

TEST(IniValues, CompareAndLabel) {
    EXPECT_TRUE(ini_values_equal("1", "1.005"));
    EXPECT_TRUE(ini_values_equal("1", " 1.000 "));
    EXPECT_FALSE(ini_values_equal("1", "1.01"));
    EXPECT_TRUE(ini_values_equal("ON", "on"));
    EXPECT_FALSE(ini_values_equal("nan", "nan"));
    EXPECT_TRUE(ini_values_equal("+1e0", "1"));
    EXPECT_TRUE(ini_values_equal("1x", "1X "));

    EXPECT_EQ(ini_value_label(std::nullopt, " 0 "), "Off");
    EXPECT_EQ(ini_value_label(std::nullopt, "1"), "On");
    EXPECT_EQ(ini_value_label(std::nullopt, "2"), "2");
    const IniChoice choices[] = {{"0", "Windowed"}, {"1", ""}};
    EXPECT_EQ(ini_value_label(std::span<const IniChoice>(choices), "0.0"), "Windowed");
    EXPECT_EQ(ini_value_label(std::span<const IniChoice>(choices), "1"), "");
    EXPECT_EQ(ini_value_label(std::span<const IniChoice>(choices), " 7 "), "7");
}

class IniFile : public testing::Test {
  protected:
    void SetUp() override { root = temp.path(); }

    static std::string slurp(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void put(const fs::path& path, std::string_view bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    platform::TempFolder temp;
    fs::path root;
};

// A video.ini as the game and players leave it: comments, blank lines, spaces, CRLF line ends.
std::string real_looking_video_ini() {
    std::string text =
        "; written by the game\r\n[VIDEO]\r\nFULLSCREEN=1\r\nWIDTH=1920\r\nHEIGHT=1080\r\n"
        "REFRESH=60 ; Hz\r\nVSYNC=0\r\nAASAMPLES=4\r\n\r\n";
    for (int section = 0; text.size() < 4000; ++section) {
        text += "[SECTION_" + std::to_string(section) + "]\r\n";
        for (int key = 0; key < 9; ++key)
            text += (key % 3 == 0 ? "  KEY_" : "KEY_") + std::to_string(key) + " = " +
                    std::to_string(section * key) + (key == 4 ? " ; tuned\r\n" : "\r\n");
        text += "\r\n";
    }
    return text;
}

std::vector<std::string> lines_of(std::string_view text, std::string_view end) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t stop = text.find(end, at);
        lines.emplace_back(text.substr(at, stop - at));
        at = stop == std::string_view::npos ? text.size() : stop + end.size();
    }
    return lines;
}

TEST_F(IniFile, RewritingOneKeyOfAVideoIniChangesExactlyOneLine) {
    std::string text = real_looking_video_ini();
    fs::path file = root / "video.ini";
    put(file, text);

    auto wrote = ini_file_set(file.string(), "video", "width", "2560");
    ASSERT_TRUE(wrote) << wrote.error().text;
    EXPECT_EQ(*wrote, file.string());

    // Line ends become single line feeds; every line but one keeps its bytes.
    std::vector<std::string> before = lines_of(text, "\r\n");
    std::vector<std::string> after = lines_of(slurp(file), "\n");
    ASSERT_GE(before.size(), 200u);
    ASSERT_EQ(after.size(), before.size());
    std::vector<std::string> changed;
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i]) changed.push_back(before[i] + " -> " + after[i]);
    EXPECT_EQ(changed, std::vector<std::string>{"WIDTH=1920 -> width=2560"});
}

TEST_F(IniFile, AnUnreadableFileStaysAsItWas) {
    // Not UTF-8 (a stray Latin-1 byte), and a folder where the file should be.
    fs::path latin1 = root / "assists.ini";
    put(latin1, "[ASSISTS]\nNAME=Jos\xE9\nABS=1\n");
    fs::path folder = root / "video.ini";
    fs::create_directories(folder / "inside");
    for (const fs::path& path : {latin1, folder}) {
        std::string before = fs::is_regular_file(path) ? slurp(path) : "";
        auto stamp = fs::last_write_time(path);
        auto wrote = ini_file_set(path.string(), "ASSISTS", "ABS", "0");
        ASSERT_FALSE(wrote);
        EXPECT_TRUE(wrote.error().text.starts_with(path.string() + ": ")) << wrote.error().text;
        EXPECT_EQ(wrote.error().text.find('\n'), std::string::npos);
        if (fs::is_regular_file(path)) {
            EXPECT_EQ(slurp(path), before);
        }
        EXPECT_EQ(fs::last_write_time(path), stamp);
    }
    EXPECT_TRUE(fs::is_directory(folder / "inside"));
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 2) << "no stray files";
}

TEST_F(IniFile, ResolutionCreatesTheFileAndStopsAtTheFirstFailure) {
    fs::path docs = root / "Assetto Corsa";
    ASSERT_TRUE(write_video_resolution(docs.string(), 2560, 1440));
    EXPECT_EQ(slurp(docs / "cfg" / "video.ini"), "[VIDEO]\nWIDTH=2560\nHEIGHT=1440\n");

    // The cfg folder cannot be made: a file is in its way.
    fs::path blocked = root / "blocked";
    fs::create_directories(blocked);
    put(blocked / "cfg", "not a folder");
    auto wrote = write_video_resolution(blocked.string(), 1, 2);
    ASSERT_FALSE(wrote);
    EXPECT_TRUE(wrote.error().text.starts_with((blocked / "cfg").string() + ": ")) << wrote.error().text;
    EXPECT_EQ(slurp(blocked / "cfg"), "not a folder");
}

}  // namespace
}  // namespace vd::ac
