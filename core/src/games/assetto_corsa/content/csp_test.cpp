/*
 * Checks the patch functions against literal texts and real temporary folders; only the refused
 * deletions are put in by hand, through RemovalCalls. The parsers and the state line run over
 * tables whose failures print the case's text. Tests on the PatchFolder fixture start from an
 * empty game folder, and their steps build on each other: a later put replaces or adds to what
 * earlier ones left, so the order of the lines matters. The removal and press tests make temporary
 * folders of their own.
 */
#include "games/assetto_corsa/content/csp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/fake/temp_folder.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace vd::ac {
namespace {

namespace fs = std::filesystem;

// The rows cover a header that must not count as a key, keys in mixed case with spaces around
// them, an empty first match that hides a good later one, and the length limit at 63 and 64 bytes.
TEST(PatchVersion, FirstMatchingKeySettlesIt) {
    struct Case {
        std::string text;
        std::optional<std::string> version;
    } cases[] = {
        {"[VERSION]\nSHADERS_PATCH_VERSION=0.2.3\n", "0.2.3"},
        {"[A]\n version = 0.1.79 ; preview\r\nSHADERS_PATCH_VERSION=0.2.0\n", "0.1.79 ; preview"},
        {"shaders_patch=\t1.0 \nVERSION=2\n", "1.0"},
        {"VERSION=\nSHADERS_PATCH_VERSION=0.2.0\n", std::nullopt},
        {"BUILD=2651\nNAME=x\n", std::nullopt},
        {"VERSION=" + std::string(63, '7'), std::string(63, '7')},
        {"VERSION=" + std::string(64, '7') + "\nSHADERS_PATCH=1\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read_patch_version(c.text), c.version) << c.text;
}

class PatchFolder : public testing::Test {
  protected:
    // The game folder sits one level below the temporary one, so a test can delete it whole with
    // remove_all and let put build it again.
    void SetUp() override {
        game = fs::path(temp.path()) / "game";
        fs::create_directories(game);
    }
    void put(const fs::path& relative, std::string_view text) {
        // An output stream does not create folders, so the parents have to exist before the file
        // is opened.
        fs::create_directories((game / relative).parent_path());
        // Binary mode keeps line ends and bytes such as \xE9 as given. The stream is a temporary
        // that closes at the end of this statement, so the file is complete before the next check,
        // and opening it again replaces the old text.
        std::ofstream(game / relative, std::ios::binary) << text;
    }
    platform::TempFolder temp;
    fs::path game;
};

TEST_F(PatchFolder, DetectsLoaderFolderAndVersion) {
    // A default ShaderPatchState means no loader, no folder and no version; a game folder that
    // does not exist has to read the same as an empty one.
    EXPECT_EQ(detect_shader_patch(game.string()), ShaderPatchState{});
    EXPECT_EQ(detect_shader_patch((game / "missing").string()), ShaderPatchState{});

    // Wrong kinds: a folder named like the loader, a file named like the patch folder.
    fs::create_directories(game / "dwrite.dll");
    put("extension", "");
    EXPECT_EQ(detect_shader_patch(game.string()), ShaderPatchState{});
    // Clears the wrong kinds away, since the file extension would stand where put needs a folder.
    fs::remove_all(game);

    put("dwrite.dll", "MZ");
    // The first manifest is present but states an empty version, so the expected 0.2.3-preview1
    // can only come from the default one.
    put("extension/config/data_manifest.ini", "[VERSION]\nSHADERS_PATCH_VERSION=\n");
    put("extension/config/data_manifest_default.ini", "[VERSION]\nSHADERS_PATCH_VERSION=0.2.3-preview1\n");
    EXPECT_EQ(detect_shader_patch(game.string()), (ShaderPatchState{"0.2.3-preview1", true, true}));

    put("extension/config/data_manifest.ini", "VERSION=0.2.4 \xE9\n");  // not UTF-8: states nothing
    EXPECT_EQ(detect_shader_patch(game.string()).version, "0.2.3-preview1");
    // With a readable version in the first manifest, that one wins although the default is still
    // on disk.
    put("extension/config/data_manifest.ini", "VERSION=0.2.4\n");
    EXPECT_EQ(detect_shader_patch(game.string()).version, "0.2.4");
}

TEST_F(PatchFolder, ItemConfiguration) {
    // The game folder serves as the item folder here, because the function only looks for
    // extension below the path it gets.
    EXPECT_FALSE(patch_config_present(game.string()));
    put("extension", "a file, not the folder");
    EXPECT_FALSE(patch_config_present(game.string()));
    // The file has to go first: a folder cannot be made under a name that a file holds.
    fs::remove(game / "extension");
    fs::create_directories(game / "extension");
    EXPECT_TRUE(patch_config_present(game.string()));
    // Adding the INI file leaves the answer as it was, which shows that the folder alone decides.
    put("extension/ext_config.ini", "[X]\n");
    EXPECT_TRUE(patch_config_present(game.string()));
}

// Two rows carry a version that the expected line leaves out, since it is shown only when loader
// and folder are both there.
TEST(PatchState, OneLineForEachState) {
    const std::pair<ShaderPatchState, std::string> cases[] = {
        {{"0.2.3", true, true}, "0.2.3"},
        {{std::nullopt, true, true}, "installed \u2014 it does not say which version"},
        {{"0.2.3", false, true}, "its files are there but dwrite.dll is not, so the game does not load it"},
        {{std::nullopt, true, false},
         "dwrite.dll is there but extension is not, which is a patch with nothing in it"},
        {{"0.2.3", false, false}, "not installed \u2014 the game has no Lua apps without it"},
    };
    for (const auto& [state, text] : cases)
        EXPECT_EQ(shader_patch_state_text(state), text) << text;
}

// The section, the key and the words match in any case, and a comment after the value is cut off.
// With ENABLED stated twice the later line wins, so 1 followed by 0 is Off. A key outside [BASIC]
// states nothing.
TEST(PatchState, SwitchWords) {
    const std::pair<std::string_view, PatchToggle> cases[] = {
        {"[BASIC]\nENABLED= True \n", PatchToggle::On},
        {"[basic]\nenabled=YES ; the user's\n", PatchToggle::On},
        {"[BASIC]\nENABLED=on\n", PatchToggle::On},
        {"[BASIC]\nENABLED=1\nENABLED=0\n", PatchToggle::Off},
        {"[BASIC]\nENABLED=off\n", PatchToggle::Off},
        {"[BASIC]\nENABLED=No\n", PatchToggle::Off},
        {"[BASIC]\nENABLED=FALSE\n", PatchToggle::Off},
        {"[BASIC]\nENABLED=enabled\n", PatchToggle::NotStated},
        {"[BASIC]\nENABLED=\n", PatchToggle::NotStated},
        {"[BASIC]\nENABLED=1 0\n", PatchToggle::NotStated},
        {"[OTHER]\nENABLED=1\n", PatchToggle::NotStated},
        {"ENABLED=1\n", PatchToggle::NotStated},
        {"", PatchToggle::NotStated},
    };
    for (const auto& [text, toggle] : cases)
        EXPECT_EQ(read_enabled_switch(text), toggle) << text;
}

TEST_F(PatchFolder, TheUsersCopyDecidesWhenItStatesTheSwitch) {
    // The Documents folder lies inside the game folder only so that put can write both copies of
    // the module file.
    const std::string docs = (game / "Documents" / "Assetto Corsa").string();
    const std::string module = "weather_fx.ini";
    EXPECT_EQ(patch_override_file(docs, module),
              (game / "Documents" / "Assetto Corsa" / "cfg" / "extension" / module).string());
    EXPECT_EQ(patch_module_state(game.string(), std::nullopt, module), PatchToggle::NotStated);
    EXPECT_EQ(patch_module_state(game.string(), docs, module), PatchToggle::NotStated);

    put("extension/config/weather_fx.ini", "[BASIC]\nENABLED=1\n");
    EXPECT_EQ(patch_module_state(game.string(), std::nullopt, module), PatchToggle::On);
    put("Documents/Assetto Corsa/cfg/extension/weather_fx.ini", "[BASIC]\nENABLED=off\n");
    EXPECT_EQ(patch_module_state(game.string(), docs, module), PatchToggle::Off);
    // The files are the same as for the line before; leaving out the Documents folder is what
    // brings the game's copy, still ENABLED=1, back into play.
    EXPECT_EQ(patch_module_state(game.string(), std::nullopt, module), PatchToggle::On);
    put("Documents/Assetto Corsa/cfg/extension/weather_fx.ini", "[BASIC]\nENABLED=maybe\n");
    EXPECT_EQ(patch_module_state(game.string(), docs, module), PatchToggle::On);
    // The stray byte makes the whole file unreadable as text, so its 0 does not count and the
    // game's On stands.
    put("Documents/Assetto Corsa/cfg/extension/weather_fx.ini", "[BASIC]\nENABLED=0 \xE9\n");  // not UTF-8
    EXPECT_EQ(patch_module_state(game.string(), docs, module), PatchToggle::On);

    // Pins the ends of the module table; the press test below also relies on WeatherFX and RainFX
    // being its first two entries.
    EXPECT_EQ(k_patch_modules.front().file, "weather_fx.ini");
    EXPECT_EQ(k_patch_modules.back().label, "VR tweaks");
}

}  // namespace
}  // namespace vd::ac

namespace vd::ac {
namespace {

TEST(PatchRemoval, TakesOutTheLoaderAndTheFolderAndNothingElse) {
    struct Case {
        const char* name;
        std::vector<const char*> files;  // "name=bytes"; a name ending in "/" is a folder
        std::string report;              // with "<game>" for the game folder
    };
    const Case cases[] = {
        {"both",
         {"dwrite.dll=MZ", "extension/config/data_manifest.ini=VERSION=1"},
         "removed <game>/dwrite.dll, <game>/extension"},
        {"loader only", {"dwrite.dll=MZ"}, "removed <game>/dwrite.dll"},
        {"folder only", {"extension/x.ini=1"}, "removed <game>/extension"},
        {"nothing", {"content/cars/abc/data.acd=x"}, "there was nothing of it there"},
        {"a folder named like the loader", {"dwrite.dll/inside=x"}, "there was nothing of it there"},
    };
    for (const Case& c : cases) {
        platform::TempFolder temp;
        for (std::string_view f : c.files) {
            // Splits at the first equals sign only, so
            // "extension/config/data_manifest.ini=VERSION=1" writes the bytes VERSION=1.
            const auto eq = f.find('=');
            temp.write(f.substr(0, eq), f.substr(eq + 1));
        }
        const std::string game = temp.path();
        // "<game>/x" is the game folder joined with x by this system's separator.
        const std::string in_game = platform::join(game, "x");
        std::string expected = c.report;
        // Each round swaps the seven characters of "<game>/" for the real folder and its
        // separator, which is the joined path without its final x. The "both" row needs two
        // rounds.
        for (auto at = expected.find("<game>/"); at != std::string::npos; at = expected.find("<game>/"))
            expected.replace(at, 7, in_game.substr(0, in_game.size() - 1));
        // No RemovalCalls are passed, so the default ones really delete. Each row expects a good
        // report, even where nothing was found.
        EXPECT_EQ(remove_shader_patch(game), (PatchReport{expected, true})) << c.name;
        EXPECT_NE(platform::file_kind(temp / "content"), platform::FileKind::File) << c.name;
    }
    EXPECT_FALSE(remove_shader_patch(std::nullopt).good);

    // A link named extension goes as a link; what it points at stays.
    platform::TempFolder temp;
    // The file to be kept lies outside the game folder and can be reached from it only through the
    // link.
    const std::string sentinel = temp.write("elsewhere/keep.txt", "keep");
    temp.make_folder("game");
    std::error_code no_links;  // where the system allows links (not under Wine)
    std::filesystem::create_directory_symlink(std::filesystem::u8path(temp / "elsewhere"),
                                              std::filesystem::u8path(temp / "game/extension"), no_links);
    // Ends the test where links cannot be made, so a check that does not need one belongs above
    // this line.
    if (no_links) return;
    // The link has to count as a folder to be found at all, and the report names the link, not its
    // target.
    EXPECT_EQ(remove_shader_patch(temp / "game").text,
              "removed " + platform::join(temp / "game", "extension"));
    EXPECT_EQ(platform::file_kind(sentinel), platform::FileKind::File);
}

TEST(PatchRemoval, AFailingDeleteIsShownAndIsNotGood) {
    platform::TempFolder temp;
    const std::string loader = temp.write("game/dwrite.dll", "loader");
    temp.write("game/extension/config/data_manifest.ini", "[VERSION]\n");
    const std::string folder = platform::join(temp / "game", "extension");
    // One refusal names the path in its text and the other does not, so the report is tried with
    // both forms of error.
    const auto refused = [](std::string_view path) -> Result<void> {
        return std::unexpected(Error{std::string(path) + ": Permission denied"});
    };
    const auto refused_without_name = [](std::string_view) -> Result<void> {
        return std::unexpected(Error{"Permission denied"});
    };

    RemovalCalls loader_stays;
    // Only this call is replaced; remove_tree keeps its default and would really delete the folder
    // if it were reached.
    loader_stays.remove_file = refused;
    EXPECT_EQ(remove_shader_patch(temp / "game", loader_stays),
              (PatchReport{platform::join(temp / "game", "dwrite.dll") + ": Permission denied", false}));
    EXPECT_EQ(platform::file_kind(folder), platform::FileKind::Folder);  // nothing more was tried

    // Works on the same tree as above, which is still whole because the refused loader stopped the
    // first removal.
    RemovalCalls folder_stays;
    folder_stays.remove_tree = refused_without_name;
    // The error came without a path, so the expected folder in front of it must have been added by
    // remove_shader_patch.
    EXPECT_EQ(remove_shader_patch(temp / "game", folder_stays),
              (PatchReport{folder + ": Permission denied", false}));
    EXPECT_EQ(platform::file_kind(loader),
              platform::FileKind::Missing);  // the loader went before the failure
}

TEST(PatchModules, APressWritesTheUsersCopy) {
    platform::TempFolder temp;
    const std::string docs = temp.path();
    const PatchModule& weather = k_patch_modules[0];
    const std::string file = patch_override_file(docs, weather.file);

    const ModulePress none = press_module(std::nullopt, weather, PatchToggle::NotStated);
    EXPECT_FALSE(none.report.good);
    EXPECT_FALSE(none.state);

    // The copy has a [BASIC] section without ENABLED, so the press must add the key and leave KEEP
    // and SPEED alone.
    temp.write("cfg/extension/weather_fx.ini", "[OTHER]\nKEEP=1\n[BASIC]\nSPEED=2\n");
    ModulePress on = press_module(docs, weather, PatchToggle::NotStated);
    EXPECT_EQ(on.report,
              (PatchReport{"WeatherFX on \u2014 the game picks it up the next time it starts", true}));
    EXPECT_EQ(on.state, PatchToggle::On);
    // There is no game copy under "/nowhere", so On can only come from the file the press has just
    // written.
    EXPECT_EQ(patch_module_state("/nowhere", docs, weather.file), PatchToggle::On);
    // The second press finds ENABLED already there and has to change it; the checks below read the
    // file back to see that the other keys outlived both writes.
    ModulePress off = press_module(docs, weather, PatchToggle::On);
    EXPECT_EQ(off.state, PatchToggle::Off);
    const std::string text = platform::read_file(file).value();
    EXPECT_NE(text.find("KEEP=1"), std::string::npos);
    EXPECT_NE(text.find("SPEED=2"), std::string::npos);
    EXPECT_EQ(read_enabled_switch(text), PatchToggle::Off);

    // A copy that is not text is left as it was; a folder that is a file fails without a new state.
    const std::string binary = temp.write("cfg/extension/rain_fx.ini", std::string("\xff\xfe\0\x01", 4));
    const ModulePress kept = press_module(docs, k_patch_modules[1], PatchToggle::Off);
    EXPECT_FALSE(kept.report.good);
    // The report has to start with the file's path, so that the user learns which file was left
    // alone.
    EXPECT_TRUE(kept.report.text.starts_with(patch_override_file(docs, k_patch_modules[1].file)))
        << kept.report.text;
    EXPECT_EQ(platform::read_file(binary).value(), std::string("\xff\xfe\0\x01", 4));
    platform::TempFolder blocked;
    // A file takes the name of the folder the copy belongs in, so the write cannot succeed and no
    // new state may come back.
    blocked.write("cfg/extension", "a file");
    const ModulePress failed = press_module(blocked.path(), weather, PatchToggle::Off);
    EXPECT_FALSE(failed.report.good);
    EXPECT_FALSE(failed.state);
}

}  // namespace
}  // namespace vd::ac
