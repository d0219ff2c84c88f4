/*
 * Pins down the settings file: its exact default text, the variants a load accepts, the faults
 * that make it fall back to the defaults, and when a save makes a backup. The file tests work in a
 * folder that does not exist until something is written, and drive load_settings and save_settings
 * through the fixture. The last two tests need no file and cover the list helpers and the presets,
 * which change vectors in place.
 */
#include "kept/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/fake/temp_folder.h"

#include "kept/lists.h"

namespace vd::kept {
namespace {

namespace fs = std::filesystem;

// Serves both as the exact output expected for a default record and as the input from which
// accepted and broken variants are made. A new field, another order or another default in Settings
// must be matched here. There is no newline after the closing brace.
constexpr std::string_view k_default_text = R"({
  "presets": [],
  "full_screen": true,
  "close_when_driving": false,
  "close_engineer_on_exit": false,
  "mention_the_engineer": true,
  "start_engineer_with_game": true,
  "check_for_updates": true,
  "update_by_itself": true,
  "last_server": null,
  "starred_cars": [],
  "starred_tracks": [],
  "recent_cars": [],
  "recent_tracks": [],
  "engineer_at": null,
  "calm": false,
  "palette": "Terminal",
  "corners": "Soft",
  "motion": "Full",
  "monospace": false,
  "zoom": 1.0,
  "companions": [],
  "starred_servers": [],
  "lobby": []
})";

class SettingsFile : public testing::Test {
  protected:
    void SetUp() override {
        folder = fs::path(temp.path()) / "settings";  // not there until the settings are written
    }

    static std::string slurp(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void put(std::string_view text) {
        fs::create_directories(folder);
        std::ofstream(file(), std::ios::binary) << text;
    }
    fs::path file() const { return folder / k_settings_file; }
    fs::path backup() const { return folder / k_settings_backup; }
    Settings load() const { return load_settings(folder.string()); }
    void save(const Settings& kept) const { save_settings(folder.string(), kept); }

    platform::TempFolder temp;
    fs::path folder;
};

// A record that uses every field, nested plans and escapes included.
Settings everything() {
    // The values are picked to catch silent tidying: last_server is an empty string and not null,
    // two starred cars differ only in case, the palette holds a dash in UTF-8 and a tab, the
    // arguments hold two spaces in a row, and one delay is negative. Each must come back
    // unchanged.
    Settings k;
    SessionPlan plan;
    plan.car = "ks_mazda_mx5";
    plan.skin = "red";
    plan.track = "ks_vallelunga";
    plan.track_config = "extended_circuit";
    plan.hour = 14;
    plan.kind = SessionKind::Weekend;
    plan.field = Field::SameClass;
    k.presets = {{"Sunday \"club\" race", plan}, {"empty", {}}};
    k.full_screen = false;
    k.close_when_driving = true;
    k.last_server = "";
    k.starred_cars = {"ks_mazda_mx5", "Ks_Mazda_MX5"};
    k.recent_tracks = {"ks_vallelunga/extended_circuit", "magione"};
    k.engineer_at = "C:\\Program Files\\Engineer\\engineer.exe";
    k.palette = "Paper \xE2\x80\x94 warm\t";
    k.corners = Corners::Round;
    k.motion = Motion::Off;
    k.zoom = 0.85f;
    k.companions = {{"Telemetry", "D:\\tools\\tm.exe", "--port  9996 \"two words\"", 2.5f, false, true},
                    {"Bass shaker", "/opt/shaker", "", -5.0f, true, false}};
    k.starred_servers = {"192.0.2.4:8081"};
    k.lobby = {"lobby.example"};
    return k;
}

TEST_F(SettingsFile, DefaultsAreWrittenExactlyAndNothingIsCreatedByLoading) {
    EXPECT_EQ(load(), default_kept());
    EXPECT_FALSE(fs::exists(folder));
    save(default_kept());
    EXPECT_EQ(slurp(file()), k_default_text);
    EXPECT_FALSE(fs::exists(backup()));
}

// Comparing records alone would miss a change in the written form, so the second save is held
// against the bytes of the first.
TEST_F(SettingsFile, SaveLoadSaveGivesTheSameBytes) {
    save(everything());
    std::string first = slurp(file());
    EXPECT_NE(first.find(R"("delay": 2.5,)"), std::string::npos) << first;
    EXPECT_NE(first.find(R"("delay": -5.0,)"), std::string::npos) << first;
    EXPECT_NE(first.find(R"("engineer_at": "C:\\Program Files\\Engineer\\engineer.exe",)"),
              std::string::npos);
    Settings loaded = load();
    EXPECT_EQ(loaded, everything());
    save(loaded);
    EXPECT_EQ(slurp(file()), first);
}

TEST_F(SettingsFile, AcceptedVariantsLoadAndAreWrittenInTheirOwnForm) {
    Settings array_form;
    array_form.full_screen = false;
    array_form.close_when_driving = true;
    Settings round;
    round.corners = Corners::Round;
    Settings huge_zoom;  // too large for a float: would be written as null and refused next time
    huge_zoom.starred_cars = {"a"};
    Settings huge_delay;
    huge_delay.companions = {{"x", "y", "", k_unreadable_delay, true, true},
                             {"z", "w", "", 5.0f, true, true}};
    Settings present_but_empty;
    present_but_empty.last_server = "";
    present_but_empty.engineer_at = "";
    Settings plain_companion;
    plain_companion.companions = {{"n", "p", "", 0.0f, true, true}};
    Settings twelve;
    twelve.recent_cars = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
    // Array values go by position, so "[[], false, true]" sets presets, full_screen and
    // close_when_driving and leaves the rest at their defaults. 1e39 is above the largest float,
    // about 3.4e38: as zoom it gives 1.0, as a delay 120, and -1e39 as a delay gives 0, while the
    // rest of the record is kept. The twelve recent cars show that loading does not shorten the
    // list.
    struct Case {
        std::string text;
        Settings expected;
    } cases[] = {
        {std::string(k_default_text) + "\n", {}},
        {"{}", {}},
        {"[]", {}},
        {"[[], false, true]", array_form},
        {R"({"corners": {"Round": null}})", round},
        {R"({"zoom": 1e39, "starred_cars": ["a"]})", huge_zoom},
        {R"({"companions": [{"name": "x", "path": "y", "delay": 1e39}, ["z", "w", "", 5]]})", huge_delay},
        {R"({"companions": [{"name": "n", "path": "p", "delay": -1e39}]})", plain_companion},
        {R"({"last_server": "", "engineer_at": "", "palette": "Terminal", "whatever": {"deep": [1, 2]}})",
         present_but_empty},
        {R"({"companions": [{"name": "n", "path": "p"}]})", plain_companion},
        {R"({"recent_cars": ["1","2","3","4","5","6","7","8","9","10","11","12"]})", twelve},
    };
    for (const Case& c : cases) {
        put(c.text);
        EXPECT_EQ(load(), c.expected) << c.text;
    }

    // Saving rewrites the file from the record: the integer 1 becomes 1.0, the object form of the
    // enum becomes its plain name, and the unknown key is gone, because Settings has no place for
    // it.
    put(R"({"zoom": 1, "corners": {"Round": null}, "unknown": true})");
    save(load());
    std::string text = slurp(file());
    EXPECT_NE(text.find(R"("zoom": 1.0,)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("corners": "Round",)"), std::string::npos) << text;
    EXPECT_EQ(text.find("unknown"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(backup())) << "a file that loaded needs no backup";
}

TEST_F(SettingsFile, ABrokenFileGivesTheDefaultsAndIsKeptAsABackup) {
    // Each text must lose the whole record. The less obvious ones: a byte order mark in front, a
    // repeated key even with equal values, "soft" in the wrong case, and arrays with one value too
    // many, such as 24 for the 23 fields of Settings or 7 for the 6 of Companion. A preset without
    // a plan fails because both of its fields are required.
    const std::string broken[] = {
        std::string(k_default_text.substr(0, 200)),
        std::string(k_default_text) + "x",
        "\xEF\xBB\xBF" + std::string(k_default_text),
        "",
        " \n ",
        "null",
        "42",
        R"({"full_screen": "yes"})",
        R"({"corners": "soft"})",
        R"({"motion": {"Off": 1}})",
        R"({"calm": true, "calm": true})",
        R"({"zoom": null})",
        R"({"recent_cars": [1]})",
        R"({"presets": [{"name": "no plan"}]})",
        R"({"presets": [{"name": "null plan", "what": null}]})",
        R"({"presets": [["one"]]})",
        R"({"presets": [["a", {}, 3]]})",
        R"({"presets": [{"name": "x", "what": {"hour": 99999999999}}]})",
        R"({"companions": [{"path": "p"}]})",
        R"({"companions": [{"name": "n", "path": "p", "delay": "5"}]})",
        R"({"companions": [{"name": "n", "path": "p", "enabled": null}]})",
        R"({"companions": [["n", "p", "", 0, true, true, 7]]})",
        "[[],true,false,true,true,true,true,true,null,[],[],[],[],null,false,\"Terminal\",\"Soft\",\"Full\","
        "false,1.0,"
        "[],[],[],1]",
        "{\"palette\": \"Caf\xE9\"}",
    };
    for (const std::string& text : broken) {
        // Clears the backup left by the text before, so the backup read below can only come from
        // this round.
        fs::remove_all(folder);
        put(text);
        EXPECT_EQ(load(), default_kept()) << text;
        EXPECT_EQ(slurp(file()), text) << "loading changes nothing";

        // The saved record differs from the defaults, so the last load cannot pass by merely
        // falling back to them.
        Settings changed = default_kept();
        changed.calm = true;
        save(changed);
        EXPECT_EQ(slurp(backup()), text);
        EXPECT_EQ(load(), changed) << text;
    }
}

TEST_F(SettingsFile, ABackupNameTakenByAFolderGoesToTheNextFreeName) {
    // Folders hold the names ending in .bak and .bak.2, so the broken text must land in .bak.3.
    // The inner folder shows that the save did not clear away what stood in its path.
    put("{broken");
    fs::create_directories(backup() / "inside");
    fs::create_directories(folder / (std::string(k_settings_backup) + ".2"));
    Settings changed = default_kept();
    changed.calm = true;
    save(changed);
    EXPECT_EQ(slurp(folder / (std::string(k_settings_backup) + ".3")), "{broken");
    EXPECT_EQ(load(), changed);
    EXPECT_TRUE(fs::is_directory(backup() / "inside"));
}

TEST_F(SettingsFile, APathThatIsNotUtf8WritesNothing) {
    save(everything());
    std::string before = slurp(file());
    // The unary plus turns each lambda into a plain function pointer; without it the two would
    // have different types and could not share one initializer list.
    for (auto spoil : {+[](Settings& k) { k.engineer_at = "C:\\caf\xE9.exe"; },
                       +[](Settings& k) { k.companions[1].path = "/opt/\xFF"; }}) {
        Settings k = everything();
        spoil(k);
        EXPECT_FALSE(settings_text(k));
        save(k);
        EXPECT_EQ(slurp(file()), before);
    }
    // One entry means the settings file alone: neither a backup nor a half-written file was left
    // behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "no stray files";
}

TEST(KeptLists, StarsAndRecents) {
    // Toggling a name that is listed twice takes out its first entry only, and "A" counts as
    // another name than "a", so it is appended.
    std::vector<std::string> stars = {"a", "b", "a"};
    toggle_starred(stars, "a");
    EXPECT_EQ(stars, (std::vector<std::string>{"b", "a"}));
    toggle_starred(stars, "A");
    EXPECT_EQ(stars, (std::vector<std::string>{"b", "a", "A"}));

    // A pushed entry moves to the front, its other copies go, and the list is cut to eight: here
    // the second "1" disappears and "9" and "10" fall off the end. Pushing the entry already in
    // front changes nothing, and "new" pushes out "8".
    std::vector<std::string> recent = {"1", "2", "1", "3", "4", "5", "6", "7", "8", "9", "10"};
    push_recent(recent, "1");
    EXPECT_EQ(recent, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
    push_recent(recent, "1");
    EXPECT_EQ(recent, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
    push_recent(recent, "new");
    EXPECT_EQ(recent, (std::vector<std::string>{"new", "1", "2", "3", "4", "5", "6", "7"}));

    EXPECT_EQ(circuit_key("ks_vallelunga", "extended_circuit"), "ks_vallelunga/extended_circuit");
    EXPECT_EQ(circuit_key("magione", ""), "magione");
}

TEST(KeptPresets, SavingAndForgettingByName) {
    SessionPlan one;
    one.hour = 1;
    SessionPlan two;
    two.hour = 2;
    // "club" appears twice on purpose: keeping it changes the first and leaves the second, while
    // forgetting it removes both. The name refused in between is an ideographic space (U+3000)
    // between plain spaces, which trims to nothing.
    std::vector<Preset> presets = {{"club", {}}, {"x", {}}, {"club", {}}};
    EXPECT_TRUE(keep_preset(presets, "  club \t", one));
    EXPECT_FALSE(keep_preset(presets, " \xE3\x80\x80 ", two));
    EXPECT_TRUE(keep_preset(presets, "new", two));
    EXPECT_EQ(presets, (std::vector<Preset>{{"club", one}, {"x", {}}, {"club", {}}, {"new", two}}));
    forget_preset(presets, "club");
    EXPECT_EQ(presets, (std::vector<Preset>{{"x", {}}, {"new", two}}));
}

}  // namespace
}  // namespace vd::kept
