/*
 * Puts a config text into a temporary data folder, loads or saves it through the public functions,
 * then checks both the returned record and what is left on disk. `ConfigWorld` supplies the folder
 * and a fake system that points to it, while `read_text` skips the disk and tests the record
 * reader alone. The file's bytes and the list of names in the folder matter as much as the record:
 * they show whether a load rewrote the file, made a backup or left a temporary file behind.
 * `k_default_config_text` is the byte-exact yardstick wherever defaults should have been written.
 */
#include "kept/shared_config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"
#include "platform/paths.h"

namespace vd::kept {
namespace {

using platform::FakeOs;
using platform::KnownFolder;
using platform::TempFolder;

// The default file, as the engineer writes it.
constexpr std::string_view k_default_config_text = R"({
  "config_version": 2,
  "language": "English",
  "update_rate": 16,
  "history_size": 300,
  "auto_save": true,
  "last_run_version": "0.0.0",
  "pressure_unit": "Psi",
  "temp_unit": "Celsius",
  "shift_point_offset": 200,
  "fuel_safety_margin": 1.0,
  "target_tyre_pressure": 27.5,
  "target_hot_pressure_front": 27.5,
  "target_hot_pressure_rear": 27.0,
  "show_ghost_delta": true,
  "review_banner_hidden": false,
  "alerts": {
    "tyre_pressure_min": 26.0,
    "tyre_pressure_max": 28.5,
    "tyre_temp_min": 70.0,
    "tyre_temp_max": 105.0,
    "brake_temp_max": 800.0,
    "fuel_warning_laps": 3.0,
    "wear_warning": 96.0,
    "wear_critical": 85.0,
    "ffb_advice": true
  },
  "keys": {
    "help": "f1",
    "quit": "esc",
    "screenshot": "ctrl+s",
    "overlay_install": "i",
    "overlay_uninstall": "u",
    "overlay_diagnostics": "c",
    "language": "ctrl+l",
    "next_tab": "tab",
    "prev_tab": "shift+tab",
    "tab_dashboard": "1",
    "tab_telemetry": "2",
    "tab_engineer": "3",
    "tab_setup": "4",
    "tab_analysis": "5",
    "tab_strategy": "6",
    "tab_ffb": "7",
    "tab_settings": "8",
    "tab_guide": "9",
    "tab_lan": "0",
    "analysis_save": "s",
    "analysis_load": "l",
    "analysis_compare": "c",
    "analysis_export": "e",
    "analysis_filter": "f",
    "analysis_report": "r",
    "setup_browser": "b",
    "setup_download": "d",
    "lan_share": "s",
    "lan_watch": "w",
    "lan_pick": "enter",
    "lan_off": "o",
    "lan_announce": "a",
    "lan_type": "e"
  },
  "overlay": {
    "show_telemetry": true,
    "show_engineer": true,
    "show_session": true,
    "show_timing": true,
    "show_fuel": true,
    "engineer_lines": 4,
    "debrief_lines": 8,
    "startup_card": true,
    "onboarding_done": false,
    "broadcast_to": "",
    "broadcast_enabled": true,
    "broadcast_hz": 10.0,
    "broadcast_name": "",
    "receive_from": "",
    "receive_enabled": true
  },
  "lan": {
    "mode": "Off",
    "share_hz": 30.0,
    "only_on_track": false,
    "quiet_after_s": 3.0,
    "announce": true
  },
  "data_path": "./data",
  "ac_install_path": "",
  "ac_documents_path": "",
  "game": ""
})";

// A data folder of its own under a temp folder.
struct ConfigWorld {
    // The tests with a loop build a new world for each case, so no case sees the file or backup of
    // the one before.
    TempFolder temp;
    FakeOs os;
    ConfigWorld() {
        // The config folder is found below the roaming folder, so this line makes `folder()` and
        // the literal path in `put` name the same place.
        os.set_known_folder(KnownFolder::RoamingData, temp.path());
        os.set_known_folder(KnownFolder::LocalData, temp.path());
    }
    std::string folder() const { return default_data_path(os); }
    std::string path() const { return shared_config_path(os); }
    // The path is spelled out rather than taken from `path()`, which pins the location too: a load
    // that looked elsewhere would find no file and return defaults.
    void put(std::string_view text) const { temp.write("Quillon/Quillon/config/config.json", text); }
    // A failed read becomes a text that no test expects as content, so a comparison fails with a
    // readable message instead of touching an absent value.
    std::string text() const { return platform::read_file(path()).value_or("<missing>"); }
    std::string file(std::string_view name) const {
        return platform::read_file(folder() + "/" + std::string(name)).value_or("<missing>");
    }
    // Sorted, so that comparisons do not depend on the order of the listing. A folder that cannot
    // be listed gives an empty list, which differs from the expected `config.json` alone.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        // `value_or` returns a vector by value, and the loop keeps that vector alive; the result
        // it came from is already gone and nothing refers to it.
        for (const auto& e : platform::list_folder(folder()).value_or(std::vector<platform::FolderEntry>{}))
            out.push_back(e.name);
        std::sort(out.begin(), out.end());
        return out;
    }
};

// Reads a text as a whole document. `read_app_config` stops after one record, so without the call
// to `finish` a text such as `{},` would pass.
Result<AppConfig> read_text(std::string_view text, const platform::Os& os) {
    json::Reader reader(text);
    auto config = read_app_config(reader, os);
    if (config) {
        // Asked only after a good read, so a failed read reports its own error.
        if (auto ok = reader.finish(); !ok) return std::unexpected(ok.error());
    }
    return config;
}

TEST(SharedConfig, NoFileWritesTheDefaultsByteExactThenNothing) {
    ConfigWorld w;
    auto loaded = load_shared_config(w.os);
    ASSERT_TRUE(loaded) << loaded.error().text;
    EXPECT_EQ(*loaded, default_app_config());
    // The file and the writer are held to the same bytes, so neither may add a final line feed.
    EXPECT_EQ(w.text(), k_default_config_text);
    EXPECT_EQ(*write_app_config(default_app_config()), k_default_config_text);
    EXPECT_EQ(w.names(), std::vector<std::string>{"config.json"});

    // Loading it again writes nothing: not its bytes, not its time (set well back, so that a rewrite in
    // the same clock tick still shows), not a file beside it.
    const auto long_ago = std::filesystem::last_write_time(w.path()) - std::chrono::hours(24 * 365);
    // The new time is the file's own time less 8760 whole hours. Its fraction of a second is
    // therefore one the file system has already stored, and the exact comparison below can hold.
    std::filesystem::last_write_time(w.path(), long_ago);
    for (int load = 0; load < 2; ++load) {
        auto again = load_shared_config(w.os);
        ASSERT_TRUE(again);
        EXPECT_EQ(*again, default_app_config());
    }
    EXPECT_EQ(w.text(), k_default_config_text);
    EXPECT_EQ(std::filesystem::last_write_time(w.path()), long_ago);
    EXPECT_EQ(w.names(), std::vector<std::string>{"config.json"});
}

// Nothing touches the disk here, so `/r` and `/l` need not exist; they only show up in the data
// path an absent key reads as.
TEST(SharedConfig, ReadingRules) {
    FakeOs os;
    os.set_known_folder(KnownFolder::RoamingData, "/r");
    os.set_known_folder(KnownFolder::LocalData, "/l");
    // Three ways to give no version: an empty object, an empty array, and a key that differs in
    // case. The last counts as unknown and is skipped, so its 2 is not used and the version reads
    // as 1.
    for (const char* text : {"{}", "[]", " {\"Config_version\": 2} "}) {
        auto c = read_text(text, os);
        ASSERT_TRUE(c) << text;
        EXPECT_EQ(c->config_version, 1u);
        EXPECT_EQ(c->last_run_version, "");
        EXPECT_EQ(c->data_path,
                  platform::join(platform::join(platform::join("/r", "Quillon"), "Quillon"), "config"));
        // Absent nested records take their ordinary defaults, unlike the three members checked
        // above.
        EXPECT_EQ(c->keys, default_key_bindings());
    }
    // In array form a value belongs to the field at the same position in the mapping, and the
    // first one is `config_version`.
    EXPECT_EQ(read_text("[2]", os)->config_version, 2u);
    // Present but empty is not absent: the empty path stays and the data folder is not filled in.
    EXPECT_EQ(read_text(R"({"data_path":""})", os)->data_path, "");
    // An enum may also be an object whose single key is the name and whose value is null.
    EXPECT_EQ(read_text(R"({"language":{"Russian":null}})", os)->language, Language::Russian);
    EXPECT_EQ(read_text(R"({"keys":["h","q"]})", os)->keys.quit, "q");
    // An empty binding is accepted, and keys left out of a partial object keep their defaults.
    EXPECT_EQ(read_text(R"({"keys":{"help":"x","quit":""}})", os)->keys.analysis_save, "s");
    // A short array fills the leading fields: `Watch` goes to `mode` and 20 to `share_hz`, where a
    // whole number is fine for a float. The fields after them keep their defaults.
    auto lan = read_text(R"({"lan":["Watch",20]})", os);
    ASSERT_TRUE(lan);
    EXPECT_EQ(lan->lan.mode, LanMode::Watch);
    EXPECT_EQ(lan->lan.share_hz, 20.0f);
    EXPECT_EQ(lan->lan.quiet_after_s, 3.0f);
    EXPECT_EQ(read_text(R"({"lan":{"mode":{"Share":null}}})", os)->lan.mode, LanMode::Share);

    // `KeyBindings` maps 33 fields, so 34 strings are one too many.
    std::string keys34 = "{\"keys\":[";
    for (int i = 0; i < 34; ++i)
        keys34 += i ? ",\"k\"" : "\"k\"";
    keys34 += "]}";
    // The 2 and 23 nulls make 24 elements, against the 23 fields of `AppConfig`.
    std::string array24 = "[2";
    for (int i = 1; i < 24; ++i)
        array24 += ",null";
    array24 += "]";
    // Duplicate keys fail even with equal values, and enum names must match in case. Integers take
    // no fraction, not even `2.0`, and must fit their type: 4294967296 is one past 32 bits, and
    // 300 is above the 255 of `engineer_lines`. The `lan` array has six values for five fields.
    // The value of an unknown key must still be valid JSON, and a byte order mark is refused.
    for (std::string bad : {std::string("{\"language\":\"English\",\"language\":\"English\"}"),
                            std::string("{\"language\":\"russian\"}"),
                            std::string("{\"config_version\":2.0}"),
                            std::string("{\"config_version\":-1}"),
                            std::string("{\"config_version\":null}"),
                            std::string("{\"config_version\":4294967296}"),
                            std::string("{\"game\":null}"),
                            std::string("{\"keys\":{\"help\":\"a\",\"help\":\"a\"}}"),
                            std::string("{\"keys\":{\"quit\":null}}"),
                            std::string("{\"keys\":\"f1\"}"),
                            keys34,
                            array24,
                            std::string("{\"lan\":{\"mode\":\"share\"}}"),
                            std::string("{\"lan\":[\"Off\",1,false,1,true,1]}"),
                            std::string("{\"overlay\":{\"engineer_lines\":4.0}}"),
                            std::string("{\"overlay\":{\"engineer_lines\":-1}}"),
                            std::string("{\"overlay\":{\"engineer_lines\":300}}"),
                            std::string("{\"overlay\":{\"broadcast_to\":null}}"),
                            std::string("{\"alerts\":null}"),
                            std::string("{\"future\":[1,}"),
                            std::string(""),
                            std::string("\xEF\xBB\xBF{}"),
                            std::string("{},"),
                            std::string("null")})
        EXPECT_FALSE(read_text(bad, os)) << bad;
}

TEST(SharedConfig, WritersFailOnlyForAPathThatIsNotUtf8) {
    AppConfig c;
    c.fuel_safety_margin = 1;
    c.game = "\xFF";  // text, not a path: written lossy
    ASSERT_TRUE(write_app_config(c));
    // The compact form has no space after the colon, and a whole float still gets its `.0`.
    EXPECT_NE(app_config_json(c)->find("\"fuel_safety_margin\":1.0,"), std::string::npos);
    // This field is mapped as a path, so the byte that `game` got away with now stops both
    // writers.
    c.ac_install_path = "C:\\Games\\\xFF";
    EXPECT_EQ(write_app_config(c).error().text, "path contains invalid UTF-8 characters");
    EXPECT_EQ(app_config_json(c).error().text, "path contains invalid UTF-8 characters");
}

TEST(SharedConfig, MigrationAndBounds) {
    struct Case {
        // Only the inside of the object; the loop adds the braces. A case that names no
        // `config_version` reads as version 1, so it goes through the migration as well as the
        // bounds.
        std::string members;
        std::function<void(const AppConfig&)> check;
    };
    const Case cases[] = {
        {"", [](const AppConfig& c) { EXPECT_EQ(c.last_run_version, ""); }},  // version 1: written once
        {R"("config_version":1,"alerts":{"tyre_pressure_min":0,"tyre_pressure_max":-1})",
         [](const AppConfig& c) {
             // From version 1 these two values become the defaults. The next case has the same
             // values at version 2, where they are only raised to the lower limit of 15.
             EXPECT_EQ(c.alerts.tyre_pressure_min, 26.0f);
             EXPECT_EQ(c.alerts.tyre_pressure_max, 28.5f);
         }},
        {R"("config_version":2,"alerts":{"tyre_pressure_min":0,"tyre_pressure_max":-1})",
         [](const AppConfig& c) {
             EXPECT_EQ(c.alerts.tyre_pressure_min, 15.0f);
             EXPECT_EQ(c.alerts.tyre_pressure_max, 15.0f);
         }},
        {R"("update_rate":0,"history_size":10,"shift_point_offset":5000)",
         [](const AppConfig& c) {
             // Each value moves to the nearest limit: 0 up to 5, 10 up to 50, and 5000 down to
             // 3000.
             EXPECT_EQ(c.update_rate, 5u);
             EXPECT_EQ(c.history_size, 50u);
             EXPECT_EQ(c.shift_point_offset, 3000u);
         }},
        {R"("update_rate":1001,"history_size":10001,"fuel_safety_margin":-1)",
         [](const AppConfig& c) {
             EXPECT_EQ(c.update_rate, 1000u);
             EXPECT_EQ(c.history_size, 10000u);
             EXPECT_EQ(c.fuel_safety_margin, 0.0f);
         }},
        {R"("fuel_safety_margin":12,"alerts":{"wear_warning":20,"wear_critical":20,"brake_temp_max":100,"fuel_warning_laps":0})",
         [](const AppConfig& c) {
             EXPECT_EQ(c.fuel_safety_margin, 10.0f);
             EXPECT_EQ(c.alerts.wear_warning, 50.0f);
             // The same 20 that lifts `wear_warning` to 50 is left as it is here.
             EXPECT_EQ(c.alerts.wear_critical, 20.0f);
             EXPECT_EQ(c.alerts.brake_temp_max, 200.0f);
             EXPECT_EQ(c.alerts.fuel_warning_laps, 0.5f);
         }},
        {R"("target_tyre_pressure":1e39,"target_hot_pressure_front":50,"target_hot_pressure_rear":1e39,"alerts":{"brake_temp_max":1e39})",
         [](const AppConfig& c) {
             // 1e39 is beyond the largest float, about 3.4e38, so it arrives as infinity and the
             // default replaces it. The finite 50 on the next line is cut to the limit of 45
             // instead.
             EXPECT_EQ(c.target_tyre_pressure, 27.5f);
             EXPECT_EQ(c.target_hot_pressure_front, 45.0f);
             EXPECT_EQ(c.target_hot_pressure_rear, 27.0f);
             // An infinite brake limit ends at the upper bound of 1200, not at its default of 800.
             EXPECT_EQ(c.alerts.brake_temp_max, 1200.0f);
         }},
        {R"("alerts":{"tyre_temp_min":150,"tyre_temp_max":90,"tyre_pressure_min":40,"tyre_pressure_max":20})",
         [](const AppConfig& c) {
             // A minimum above its maximum is exchanged with it, so 150 and 90 become 90 and 150
             // and both of the player's numbers survive.
             EXPECT_EQ(c.alerts.tyre_temp_min, 90.0f);
             EXPECT_EQ(c.alerts.tyre_temp_max, 150.0f);
             EXPECT_EQ(c.alerts.tyre_pressure_min, 20.0f);
             EXPECT_EQ(c.alerts.tyre_pressure_max, 40.0f);
         }},
        {R"("alerts":{"tyre_temp_min":-1e39,"tyre_pressure_max":-1e39})",
         [](const AppConfig& c) {
             // Minus infinity gives the default too, not the lower limit.
             EXPECT_EQ(c.alerts.tyre_temp_min, 70.0f);
             EXPECT_EQ(c.alerts.tyre_pressure_max, 28.5f);
         }},
        // Floats without a bound: an infinity would be written as null and break the next load.
        {R"("alerts":{"wear_critical":1e39},"overlay":{"broadcast_hz":1e39},"lan":{"share_hz":-1e39,"quiet_after_s":1e39})",
         [](const AppConfig& c) {
             EXPECT_EQ(c.alerts.wear_critical, 85.0f);
             EXPECT_EQ(c.overlay.broadcast_hz, 10.0f);
             EXPECT_EQ(c.lan.share_hz, 30.0f);
             EXPECT_EQ(c.lan.quiet_after_s, 3.0f);
         }},
    };
    for (const auto& c : cases) {
        ConfigWorld w;
        w.put("{" + c.members + "}");
        auto loaded = load_shared_config(w.os);
        ASSERT_TRUE(loaded) << c.members << ": " << loaded.error().text;
        EXPECT_EQ(loaded->config_version, 2u) << c.members;
        c.check(*loaded);
        // Written back, and the file now reads as the same record with nothing left to change.
        auto reread = read_text(w.text(), w.os);
        ASSERT_TRUE(reread) << c.members << "\n" << w.text();
        // Read with `read_text` rather than loaded again, because a second load would migrate and
        // bound the record and so hide a value that was written out of range.
        EXPECT_EQ(*reread, *loaded) << c.members;
        // No backup beside the file means the text counted as a valid record, however far out of
        // range its values were.
        EXPECT_EQ(w.names(), std::vector<std::string>{"config.json"}) << c.members;
    }
}

TEST(SharedConfig, AFileInRangeIsNotRewritten) {
    ConfigWorld w;
    // Unusual spacing, an unknown key, an enum in object form, alerts as an array and many absent
    // keys: none of these is a reason to write, because the version is current and the values are
    // in range.
    const std::string text =
        "{ \"game\" : \"x\",\n\t\"config_version\": 2, \"future\": {\"a\": [1.50]}, "
        "\"language\": {\"Russian\": null}, \"alerts\": [26, 28.50] }\n";
    w.put(text);
    auto before = platform::file_info(w.path());
    auto loaded = load_shared_config(w.os);
    ASSERT_TRUE(loaded) << loaded.error().text;
    EXPECT_EQ(loaded->language, Language::Russian);
    // Comparing bytes is enough to catch a rewrite, since the writer's two-space layout would
    // differ from this text.
    EXPECT_EQ(w.text(), text);
}

TEST(SharedConfig, AnInvalidRecordIsBackedUpThenDefaulted) {
    // A trailing comma, a comment, a second document and a wrong type: the first three are not
    // valid JSON as a whole, the last is valid JSON but not a valid record.
    for (std::string bad : {"{\"game\":\"x\",}", "// note\n{}", "{} {}", "{\"update_rate\":\"fast\"}"}) {
        ConfigWorld w;
        // An older backup file does not count as a taken name. It is replaced, and only a folder
        // of that name moves the copy on to a numbered one.
        w.temp.write("Quillon/Quillon/config/config.json.bak", "an older backup");
        w.put(bad);
        auto loaded = load_shared_config(w.os);
        ASSERT_TRUE(loaded) << bad;
        EXPECT_EQ(*loaded, default_app_config());
        EXPECT_EQ(w.file("config.json.bak"), bad);
        EXPECT_EQ(w.text(), k_default_config_text);
    }
}

TEST(SharedConfig, ABackupNameTakenByAFolderGoesToTheNextFreeAndNoneFreeLeavesTheOnlyCopyAlone) {
    ConfigWorld w;
    w.put("{,}");
    w.temp.make_folder("Quillon/Quillon/config/config.json.bak/inside");
    auto loaded = load_shared_config(w.os);
    ASSERT_TRUE(loaded) << loaded.error().text;
    EXPECT_EQ(w.file("config.json.bak.2"), "{,}");
    EXPECT_EQ(w.text(), k_default_config_text);

    w.put("{,}");
    // `config.json.bak` is still a folder from the first half. The loop blocks the other eight
    // names as well, and removes first because `.bak.2` is now a file holding the earlier backup;
    // for the rest there is nothing to remove, so the result is ignored.
    for (int n = 2; n <= 9; ++n) {
        const std::string name = "config.json.bak." + std::to_string(n);
        (void)platform::remove_file(platform::join(w.folder(), name));
        w.temp.make_folder("Quillon/Quillon/config/" + name + "/inside");
    }
    // With no place for a copy the load must fail, as writing the defaults would destroy the
    // player's only text.
    EXPECT_FALSE(load_shared_config(w.os));
    EXPECT_EQ(w.text(), "{,}");
}

TEST(SharedConfig, OnlyAMissingFileGetsTheDefaults) {
    {
        ConfigWorld w;
        w.put("{\"game\":\"caf\xE9\"}");  // Latin-1, not UTF-8
        EXPECT_FALSE(load_shared_config(w.os));
        // Text that is not UTF-8 is an error rather than an invalid record, so there is no backup
        // either.
        EXPECT_EQ(w.names(), std::vector<std::string>{"config.json"});
        EXPECT_EQ(w.text(), "{\"game\":\"caf\xE9\"}");
    }
    {
        // A link to nowhere and a folder in the file's place are there, just unreadable.
        ConfigWorld w;
        // Nothing has been put into this world, so the folder that will hold the link must be made
        // first.
        platform::create_folders(w.folder());
        // The Windows build's standard library makes no symbolic links: there the case cannot be set up.
        std::error_code no_link;
        std::filesystem::create_symlink(w.temp / "elsewhere.json", w.path(), no_link);
        if (!no_link) {
            EXPECT_FALSE(load_shared_config(w.os));
            // The first check looks at the link itself and the second at its target: the link was
            // not replaced by a file, and no defaults were written through it.
            EXPECT_EQ(platform::own_file_kind(w.path()), platform::FileKind::Other);
            EXPECT_EQ(platform::file_kind(w.temp / "elsewhere.json"), platform::FileKind::Missing);
        }
    }
    {
        ConfigWorld w;
        w.temp.make_folder("Quillon/Quillon/config/config.json");
        EXPECT_FALSE(load_shared_config(w.os));
        EXPECT_EQ(platform::file_kind(w.path()), platform::FileKind::Folder);
    }
}

TEST(SharedConfig, UnknownKeysAtEveryLevelSurviveASaveInPlace) {
    ConfigWorld w;
    w.put(R"({
  "future": {"deep": {"deeper": [1, {"x": null}]}},
  "config_version": 2,
  "alerts": {"new_alert": 5.50, "wear_critical": 20},
  "ac_install_path": "/old",
  "lan": ["Watch", 20],
  "overlay": {"engineer_lines": 6, "theme": {"name": "dusk", "sizes": [1, 2]}},
  "tail": true
})");
    // Loads and saves in one call. The absent documents folder means not set, so it is written as
    // empty rather than left out.
    ASSERT_TRUE(save_shared_folders(w.os, "/games/ac", std::nullopt));
    const std::string text = w.text();
    // Known members are rewritten in place; the foreign ones keep their place and their text.
    auto tree = json::parse(text);
    ASSERT_TRUE(tree) << text;
    const auto& top = tree->as_object();
    // The seven members of the input must stay at indexes 0 to 6, so whatever the save adds has to
    // come after them.
    ASSERT_GE(top.size(), 7u);
    EXPECT_EQ(top[0].key, "future");
    EXPECT_EQ(top[0].value, *json::parse(R"({"deep": {"deeper": [1, {"x": null}]}})"));
    EXPECT_EQ(top[1].key, "config_version");
    EXPECT_EQ(top[2].key, "alerts");
    EXPECT_EQ(top[2].value.as_object()[0].key, "new_alert");
    // A number under an unknown key keeps its spelling, while the known 20 beside it is written
    // afresh as `20.0`.
    EXPECT_EQ(top[2].value.as_object()[0].value.number_text(), "5.50");
    EXPECT_EQ(top[2].value.find("wear_critical")->number_text(), "20.0");
    EXPECT_EQ(top[3].value.as_string(), "/games/ac");
    EXPECT_EQ(top[4].key, "lan");
    EXPECT_EQ(top[5].key, "overlay");
    EXPECT_EQ(top[5].value.find("theme")->find("name")->as_string(), "dusk");
    EXPECT_EQ(top[5].value.find("engineer_lines")->number_text(), "6");
    EXPECT_EQ(top[6].key, "tail");
    // The input had no such key. It is looked up by name because only the places of the original
    // members are fixed.
    EXPECT_EQ(tree->find("ac_documents_path")->as_string(), "");

    auto loaded = load_shared_config(w.os);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->ac_install_path, "/games/ac");
    EXPECT_EQ(loaded->lan.mode, LanMode::Watch);
    EXPECT_EQ(loaded->overlay.engineer_lines, 6);
    EXPECT_EQ(w.text(), text);  // nothing left to change
}

TEST(SharedConfig, ANewerFormatIsNeverDowngraded) {
    ConfigWorld w;
    // Version 7 is above `k_config_version`. In a file of version 2 or older the `update_rate` of
    // 0 would be raised to 5 and written back; here it has to stay.
    const std::string text =
        R"({"config_version": 7, "update_rate": 0, "ac_install_path": "/a", "next": {"k": 1e39}})";
    w.put(text);
    auto loaded = load_shared_config(w.os);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->config_version, 7u);
    EXPECT_EQ(loaded->ac_install_path, "/a");
    EXPECT_EQ(w.text(), text);

    ASSERT_TRUE(save_shared_folders(w.os, "/b", "/docs"));
    // The layout is redone, but the values are not: 0 stays out of range and `1e39` keeps its
    // text. The existing folder key changes in place and the new one goes to the end.
    EXPECT_EQ(w.text(), R"({
  "config_version": 7,
  "update_rate": 0,
  "ac_install_path": "/b",
  "next": {
    "k": 1e39
  },
  "ac_documents_path": "/docs"
})");
}

// What a newer engineer writes may not read as today's record at all; it is still never reset.
TEST(SharedConfig, ANewerFileOurReaderRefusesIsLeftAlone) {
    for (
        std::string text : {
            R"({"config_version": 3, "language": "German", "ac_install_path": "/games/ac", "keys": {"help": "f2"}})",
            R"({"config_version": 3.5, "update_rate": "fast", "ac_documents_path": "/docs", "alerts": [1]})",
        }) {
        ConfigWorld w;
        w.put(text);
        auto loaded = load_shared_config(w.os);
        ASSERT_TRUE(loaded) << loaded.error().text;
        // The 3.5 of the second text is reported as 3, which is still above the current version
        // and so keeps the file from being reset.
        EXPECT_EQ(loaded->config_version, 3u) << text;
        // Each text sets just one of the two folders. That one must be read although other members
        // are refused, and the other reads as not set.
        EXPECT_EQ(loaded->ac_install_path, text.find("/games/ac") != std::string::npos ? "/games/ac" : "");
        EXPECT_EQ(loaded->ac_documents_path, text.find("/docs") != std::string::npos ? "/docs" : "");
        EXPECT_EQ(w.text(), text);
        EXPECT_EQ(w.names(), std::vector<std::string>{"config.json"});

        // Saving the folders changes those two members and nothing else.
        ASSERT_TRUE(save_shared_folders(w.os, "/b", std::nullopt));
        auto tree = json::parse(w.text());
        ASSERT_TRUE(tree);
        auto before = *json::parse(text);
        EXPECT_EQ(tree->find("ac_install_path")->as_string(), "/b");
        for (const auto& member : before.as_object()) {
            // Both folder keys are left out, since the save may change either: one gets `/b` and
            // the other is cleared.
            if (member.key.starts_with("ac_")) continue;
            ASSERT_TRUE(tree->find(member.key)) << member.key;
            EXPECT_EQ(*tree->find(member.key), member.value) << member.key;
        }
    }
}

TEST(SharedConfig, SavingFolders) {
    ConfigWorld w;
    // There is no file yet, so the load inside writes the defaults first and the folder is then
    // set on top of them.
    ASSERT_TRUE(save_shared_folders(w.os, "C:\\Games\\AC", std::nullopt));
    auto c = load_shared_config(w.os);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->ac_install_path, "C:\\Games\\AC");
    // JSON doubles each backslash, and the C++ literal doubles it once more.
    EXPECT_NE(w.text().find("\"ac_install_path\": \"C:\\\\Games\\\\AC\""), std::string::npos);

    ASSERT_TRUE(save_shared_folders(w.os, std::nullopt, std::nullopt));
    AppConfig expected = default_app_config();
    // Comparing the whole record shows that clearing the folders undoes the first save completely
    // and that no other member moved.
    EXPECT_EQ(*load_shared_config(w.os), expected);

    const std::string before = w.text();
    EXPECT_EQ(save_shared_folders(w.os, "/bad\xFF", std::nullopt).error().text,
              "path contains invalid UTF-8 characters");
    // The path is refused before the file is replaced, so the last good text remains.
    EXPECT_EQ(w.text(), before);

    ConfigWorld broken;
    broken.temp.make_folder("Quillon/Quillon/config/config.json");
    auto e = save_shared_folders(broken.os, "/x", std::nullopt);
    ASSERT_FALSE(e);
    // The prefix tells the player that reading failed, not saving; the underlying error follows
    // it.
    EXPECT_TRUE(e.error().text.starts_with("the shared settings would not load: ")) << e.error().text;
}

TEST(SharedConfig, AFailedRenameLeavesNoTemporaryFile) {
    ConfigWorld w;
    // The file inside creates `config.json` as a folder that is not empty, which a rename cannot
    // replace.
    w.temp.write("Quillon/Quillon/config/config.json/keep", "x");  // a folder that cannot be replaced
    EXPECT_FALSE(save_shared_config(w.os, default_app_config()));
    // Only the folder itself is left, so the file written beside it for the replacement is gone
    // after the failure.
    EXPECT_EQ(w.names(), std::vector<std::string>{"config.json"});
}

}  // namespace
}  // namespace vd::kept
