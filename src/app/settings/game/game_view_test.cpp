/*
 * Checks the rules behind the game's picture settings on ini text and on real files in temporary
 * folders, with nothing drawn. The first test goes from text to a resolution, then to its two
 * lines and its chips. The write tests send presses through write_game_presses and a writer, then
 * read the file back and look at the notice left in the cache. The last test follows the cache
 * itself, whose text stays as first read until the folder changes or a write clears it.
 */
#include "app/settings/game/game_view.h"

#include <gtest/gtest.h>

#include "games/assetto_corsa/formats/ini.h"
#include "platform/fake/temp_folder.h"
#include "platform/paths.h"

namespace vd::settings {
namespace {

// The values go in exactly as given, so one helper makes both readable files and ones with a minus
// sign, a trailing letter or too many digits.
std::string video(std::string_view width, std::string_view height) {
    return fmt::format("[VIDEO]\nWIDTH={}\nHEIGHT={}\n", width, height);
}

TEST(GameResolution, ReadsStrictNumbersAndNamesTheAspect) {
    struct Case {
        std::string text, line, detail;
        std::size_t chips;
        bool chip_selected;
    };
    // 1280 by 1024 is 1.25, about 0.083 from 4:3 and so just outside the 0.08 allowed; the ratio
    // itself is named. Eight chips mean the size is a usual one or unknown, nine that it was added
    // to them.
    const Case cases[] = {
        {video("2560", "1440"), "2560 \u00d7 1440", "16:9  \u00b7  3.7 megapixels", 8, true},
        {video("1280", "1024"), "1280 \u00d7 1024", "1.25:1  \u00b7  1.3 megapixels", 9, true},
        {video("3840", "1080"), "3840 \u00d7 1080", "32:9  \u00b7  4.1 megapixels", 9, true},
        {video("5760", "1080"), "5760 \u00d7 1080", "three screens  \u00b7  6.2 megapixels", 8, true},
        {video("+1920", "1200"), "1920 \u00d7 1200", "16:10  \u00b7  2.3 megapixels", 9, true},
        {video("640", "0"), "640 \u00d7 0", "640.00:1  \u00b7  0.0 megapixels", 9,
         true},  // the height counts as 1
        {video("-1920", "1080"), "not set yet", "The game writes it the first time it starts.", 8, false},
        {video("1920x", "1080"), "not set yet", "The game writes it the first time it starts.", 8, false},
        {video("99999999999", "1080"), "not set yet", "The game writes it the first time it starts.", 8,
         false},
        {"[VIDEO]\nWIDTH=1920\n", "not set yet", "The game writes it the first time it starts.", 8, false},
    };
    for (const Case& c : cases) {
        const auto resolution = current_resolution(c.text);
        EXPECT_EQ(resolution_line(resolution), c.line) << c.text;
        EXPECT_EQ(resolution_detail(resolution), c.detail) << c.text;
        const auto chips = resolution_choices(resolution);
        EXPECT_EQ(chips.size(), c.chips) << c.text;
        // With no resolution the left side is false at its first test, so the empty optional is
        // not dereferenced.
        EXPECT_EQ(resolution && std::ranges::find(chips, *resolution) != chips.end(), c.chip_selected);
    }
}

struct GameFolder {
    platform::TempFolder documents;
    VideoIniCache cache;
    std::string file() const { return platform::join(documents / "cfg", "video.ini"); }
    std::string text() const { return platform::read_file(file()).value_or(""); }
};

// Two values are the fewest that can show a write stopping halfway, the first kept and the second
// missing.
IniPreset two_values() {
    return {"Quick", "", {{"VIDEO", "AASAMPLES", "4"}, {"VIDEO", "ANISOTROPIC", "16"}}};
}

TEST(GameWrites, OneWriteAFrameByPrecedence) {
    GameFolder g;
    GamePresses presses;
    presses.preset = two_values();
    // Row 1 is VSYNC, the key checked below, so reordering video_rows() means changing this index.
    presses.row = std::pair{video_rows()[1], std::string("1")};
    presses.size = Resolution{1920, 1080};
    EXPECT_TRUE(write_game_presses(presses, g.cache, video_ini_writer(g.documents.path())));
    EXPECT_EQ(ac::ini_get(g.text(), "VIDEO", "ANISOTROPIC"), "16");
    EXPECT_FALSE(ac::ini_get(g.text(), "VIDEO", "VSYNC"));
    EXPECT_FALSE(ac::ini_get(g.text(), "VIDEO", "WIDTH"));
    EXPECT_EQ(g.cache.notice, "Quick \u2014 applied");
    EXPECT_TRUE(g.cache.notice_ok);

    presses.preset.reset();
    EXPECT_TRUE(write_game_presses(presses, g.cache, video_ini_writer(g.documents.path())));
    EXPECT_EQ(ac::ini_get(g.text(), "VIDEO", "VSYNC"), "1");
    EXPECT_FALSE(ac::ini_get(g.text(), "VIDEO", "WIDTH"));
    EXPECT_EQ(g.cache.notice, video_rows()[1].label + " \u2014 On");

    presses.row.reset();
    EXPECT_TRUE(write_game_presses(presses, g.cache, video_ini_writer(g.documents.path())));
    EXPECT_EQ(current_resolution(g.text()), (Resolution{1920, 1080}));
    EXPECT_EQ(g.cache.notice, "Resolution \u2014 1920 \u00d7 1080");
    EXPECT_FALSE(write_game_presses({}, g.cache, video_ini_writer(g.documents.path())));
}

TEST(GameWrites, AFailingSecondValueLeavesTheFirstAndIsShown) {
    GameFolder g;
    VideoIniWriter writer = video_ini_writer(g.documents.path());
    int calls = 0;
    // Copied before set is replaced: a wrapper that called writer.set would call itself.
    const auto real = writer.set;
    writer.set = [&](std::string_view section, std::string_view key,
                     std::string_view value) -> Result<std::string> {
        if (++calls == 2) return fail(g.file() + ": the disk is full");
        return real(section, key, value);
    };
    // Filled in by hand so that the last check means something: an untouched cache has no folder
    // anyway.
    g.cache.folder = g.documents.path();
    GamePresses presses;
    presses.preset = two_values();
    write_game_presses(presses, g.cache, writer);
    EXPECT_EQ(ac::ini_get(g.text(), "VIDEO", "AASAMPLES"), "4");
    EXPECT_FALSE(ac::ini_get(g.text(), "VIDEO", "ANISOTROPIC"));
    EXPECT_EQ(g.cache.notice, g.file() + ": the disk is full");
    EXPECT_FALSE(g.cache.notice_ok);
    EXPECT_FALSE(g.cache.folder) << "read again on the next frame";
}

TEST(GameWrites, TheFileIsReadOncePerFolderAndAgainAfterAWrite) {
    GameFolder a, b;
    ASSERT_TRUE(platform::create_folders(a.documents / "cfg"));
    ASSERT_TRUE(platform::create_folders(b.documents / "cfg"));
    ASSERT_TRUE(platform::write_file(a.file(), video("1920", "1080")));
    ASSERT_TRUE(platform::write_file(b.file(), video("2560", "1440")));
    VideoIniCache cache;
    EXPECT_EQ(video_ini_text(cache, a.documents.path()), video("1920", "1080"));
    // Changed without the cache knowing, so getting the old size back proves that no second read
    // took place.
    ASSERT_TRUE(platform::write_file(a.file(), video("1280", "720")));
    EXPECT_EQ(video_ini_text(cache, a.documents.path()), video("1920", "1080")) << "not read every frame";
    EXPECT_EQ(video_ini_text(cache, b.documents.path()), video("2560", "1440")) << "another folder is read";
    GamePresses size;
    size.size = Resolution{3840, 2160};
    // The write clears the cached folder, so the next call reads b again although the folder asked
    // for is the same.
    write_game_presses(size, cache, video_ini_writer(b.documents.path()));
    EXPECT_EQ(current_resolution(video_ini_text(cache, b.documents.path())), (Resolution{3840, 2160}));

    VideoIniCache missing;
    platform::TempFolder empty;
    EXPECT_EQ(video_ini_text(missing, empty.path()), "");
}

}  // namespace
}  // namespace vd::settings
