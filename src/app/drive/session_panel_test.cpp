/*
 * Checks which option cards each session kind shows, where the starting grid's slots lie, and how
 * driving aids reach the game's file. The plain tests call single functions, some against a
 * temporary Documents folder. The widget tests draw a panel until it has settled, note its
 * top-left corner and width inside the draw callback, and compute click positions from them, so a
 * change of the panel's spacing breaks them as surely as a change of behaviour. Session, kept
 * settings, page state and notice live in the fixture; the panel works on them through its
 * SessionPanelPlace.
 */
#include "app/drive/session_panel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/fake/temp_folder.h"

#include "support/widget_test_gui.h"

namespace vd::app {
namespace {

namespace fs = std::filesystem;
using kept::SessionKind;
using O = SessionOption;

TEST(SessionPanel, CardsPerKind) {
    const std::vector<O> common = {O::TimeOfDay, O::AirTemperature, O::TrackGrip};
    // Builds an expected list: the common three, then the kind's own cards, then Penalties, and
    // StartEngineer last when asked for. Practice gives TimeOfDay, AirTemperature, TrackGrip,
    // Length, Penalties. Whole vectors are compared, so the order of the cards counts as well.
    const auto with = [&](std::vector<O> middle, bool engineer = false) {
        std::vector<O> out = common;
        out.insert(out.end(), middle.begin(), middle.end());
        out.push_back(O::Penalties);
        if (engineer) out.push_back(O::StartEngineer);
        return out;
    };
    struct Case {
        SessionKind kind;
        bool engineer;
        std::vector<O> cards;
    };
    // Hotlap is listed with and without the engineer to show that the flag adds one card at the
    // end and changes nothing else. A weekend has Qualifying but no YouStart.
    const Case cases[] = {
        {SessionKind::Practice, false, with({O::Length})},
        {SessionKind::Race, false, with({O::Laps, O::Opponents, O::TheirPace, O::YouStart, O::TheyDrive})},
        {SessionKind::Weekend, true,
         with({O::Practice, O::Qualifying, O::Laps, O::Opponents, O::TheirPace, O::TheyDrive}, true)},
        {SessionKind::TrackDay, false, with({O::Length, O::Opponents, O::TheirPace, O::TheyDrive})},
        {SessionKind::Hotlap, false, with({})},
        {SessionKind::Hotlap, true, with({}, true)},
        {SessionKind::TimeAttack, false, with({O::Length})},
        {SessionKind::Drift, false, with({O::Length})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(option_cards(c.kind, c.engineer), c.cards) << static_cast<int>(c.kind);
}

TEST(SessionPanel, OptionCardsStandThreeAbreastOnceThePanelIsWide) {
    // The panel's width at 900, 1280 and 2560 points of window.
    EXPECT_EQ(session_option_columns(614), 2u);
    // 899 is not one of those widths; with 994 below it brackets the change from two columns to
    // three.
    EXPECT_EQ(session_option_columns(899), 2u);
    EXPECT_EQ(session_option_columns(994), 3u);
    EXPECT_EQ(session_option_columns(2274), 3u);
}

TEST(SessionPanel, GridSlotsAndWhereTheyLie) {
    struct Case {
        std::uint32_t count, limit, start;
        GridSlots grid;
    };
    // The grid is the opponents, held to the limit, plus the player: min(9, 5) + 1 = 6. The start
    // is then held between 1 and that size, so 8 becomes 6 and 0 becomes 1, captioned POLE instead
    // of P1. Without opponents the player is alone in slot 1 whatever the start says.
    for (const Case& c : {
             Case{9, 5, 8, {6, 6, "P6"}},  // 6 pit boxes take 5 opponents
             Case{9, 5, 0, {6, 1, "POLE"}},
             Case{9, 23, 3, {10, 3, "P3"}},
             Case{0, 23, 4, {1, 1, "POLE"}},
         }) {
        EXPECT_EQ(grid_slots(c.count, c.limit, c.start), c.grid) << c.count << " " << c.start;
    }
    EXPECT_EQ(grid_caption(6, 5, 90), "of 6  ·  5 laps  ·  their pace 90%");

    // Six cars on a wide card: 64-point columns, slots 54 wide; even slots lower and half a column on.
    const GridLayout wide = grid_layout(6, 800);
    EXPECT_FLOAT_EQ(wide.pitch, 64);
    EXPECT_FLOAT_EQ(wide.slot_width, 54);
    const ImRect s1 = grid_slot_rect(wide, {0, 0}, 1);
    // Two slots share a column, so slot 4 is in the second one, 64 in. Being even it moves half a
    // pitch further, to 96, and 30 down.
    const ImRect s4 = grid_slot_rect(wide, {0, 0}, 4);
    EXPECT_FLOAT_EQ(s1.Min.x, 0);
    EXPECT_FLOAT_EQ(s4.Min.x, 64 + 32);
    EXPECT_FLOAT_EQ(s4.Min.y, 30);
    // Slot 6 reaches furthest right: 128 for its column, 32 for the half pitch and its own 54 give
    // 214.
    EXPECT_FLOAT_EQ(grid_right(wide, {0, 0}, 6), 2 * 64 + 32 + 54);
    // Twenty-four cars on a narrow card: the pitch shrinks, a slot keeps 14 points.
    const GridLayout narrow = grid_layout(24, 200);
    // Twenty-four cars make twelve columns of about 13.67. On the wide card a slot is 10 narrower
    // than the pitch; the same here would leave 3.67, so the lower bound of 14 decides.
    EXPECT_FLOAT_EQ(narrow.pitch, 164.0f / 12);
    EXPECT_FLOAT_EQ(narrow.slot_width, 14);
}

// A temporary Documents folder for the game.
class AidsFolder {
  public:
    // Nothing is made below the temporary folder here, so a test that does not call put starts
    // without the aids file and the folders above it.
    AidsFolder() { root_ = temp_.path(); }
    std::string documents() const { return (root_ / "Assetto Corsa").string(); }
    std::string file() const { return aids_file(documents()); }
    // Replaces the whole file. The folders come first because an ofstream creates a file but not
    // the directories above it; binary mode keeps line ends and stray bytes as given.
    void put(std::string_view text) const {
        fs::create_directories(fs::path(file()).parent_path());
        std::ofstream(file(), std::ios::binary) << text;
    }
    // A file that is not there reads as an empty string, the same as an empty file.
    std::string text() const {
        std::ifstream in(file(), std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

  private:
    platform::TempFolder temp_;
    fs::path root_;
};

// Taken by position, so reordering the presets changes what these tests apply. The tests expect it
// to be announced as Club.
const settings::IniPreset& club() {
    return settings::aids_presets()[1];
}

TEST(Aids, APresetOnAMissingFileCreatesTheSection) {
    const AidsFolder folder;
    // The function that writes a key is an argument, so a test can hand in one that fails partway.
    EXPECT_EQ(apply_aids_preset(ac::ini_file_set, folder.file(), club()), "Aids — Club");
    const std::string text = folder.text();
    EXPECT_TRUE(settings::preset_in_use(club(), text));
    // The first write creates the section and the later ones must land in it: ten keys in one
    // section, not ten sections.
    EXPECT_EQ(ac::parse_ini_sections(text).size(), 1u);
    EXPECT_EQ(ac::parse_ini_sections(text)[0].name, "ASSISTS");
    EXPECT_EQ(ac::parse_ini_sections(text)[0].keys.size(), 10u);
}

TEST(Aids, AFailingWriteStopsThePreset) {
    const AidsFolder folder;
    int calls = 0;
    // Fails on the third call alone and writes normally before and after it, so the same setter
    // still serves the two choices at the end of the test.
    const AidSetter third_fails = [&](std::string_view path, std::string_view section, std::string_view key,
                                      std::string_view value) -> Result<std::string> {
        if (++calls == 3) return fail(std::string(path) + ": No space left on device");
        return ac::ini_file_set(path, section, key, value);
    };
    EXPECT_EQ(apply_aids_preset(third_fails, folder.file(), club()),
              folder.file() + ": No space left on device");
    EXPECT_EQ(calls, 3);
    // The two keys written before the failure stay in the file: a preset that stops halfway is not
    // rolled back.
    EXPECT_EQ(folder.text(), "[ASSISTS]\nABS=1\nTRACTION_CONTROL=1\n");

    // The notice uses the labels of the row and of the choice, not the key and the raw value.
    EXPECT_EQ(apply_aids_choice(third_fails, folder.file(), settings::aids_rows()[7], "100"),
              "Damage — Real");
    EXPECT_EQ(apply_aids_choice(third_fails, folder.file(), settings::aids_rows()[4], "0"),
              "Automatic throttle blip — Off");
}

TEST(Aids, APresetOverRepeatedKeysAndSectionsIsThenInUse) {
    const AidsFolder folder;
    // The section stands here twice, once in lower case, and ABS three times with different
    // values. Changing just one of them could leave another line that contradicts the preset.
    folder.put("[ASSISTS]\nABS=0\nDAMAGE=100\n\n[OTHER]\nX=1\n\n[assists]\nABS=2\nabs=0\nTYRE_BLANKETS=1\n");
    EXPECT_EQ(apply_aids_preset(ac::ini_file_set, folder.file(), club()), "Aids — Club");
    const std::string text = folder.text();
    EXPECT_TRUE(settings::preset_in_use(club(), text)) << text;
    EXPECT_EQ(ac::ini_get(text, "OTHER", "X"), "1");
    // This key stood under the lower-case header and must still be found under ASSISTS.
    EXPECT_EQ(ac::ini_get(text, "ASSISTS", "TYRE_BLANKETS"), "1");
}

TEST(Aids, TheTextIsReadOncePerDocumentsFolder) {
    const AidsFolder a;
    const AidsFolder b;
    a.put("[ASSISTS]\nABS=1\n");
    DrivePageState drive;
    EXPECT_EQ(aids_text(drive, a.documents()), "[ASSISTS]\nABS=1\n");
    a.put("[ASSISTS]\nABS=2\n");
    EXPECT_EQ(aids_text(drive, a.documents()), "[ASSISTS]\nABS=1\n");  // not watched
    EXPECT_EQ(aids_text(drive, b.documents()), "");                    // another folder, no file
    ASSERT_TRUE(drive.aids_cache);
    // The cache is filled even though there was no file: nullopt records the absence, and
    // aids_text hands it on as an empty string.
    EXPECT_EQ(drive.aids_cache->text, std::nullopt);
    // The cache holds one folder at a time. Asking for b pushed out the text of a, so a is read
    // afresh and its second version shows up.
    EXPECT_EQ(aids_text(drive, a.documents()), "[ASSISTS]\nABS=2\n");
    a.put("[ASSISTS]\nABS=\xff\n");  // not text: read as nothing
    // Without the reset the cached ABS=2 would be returned and the new bytes never read. A lone
    // 0xff is not valid UTF-8.
    drive.aids_cache.reset();
    EXPECT_EQ(aids_text(drive, a.documents()), "");
}

class SessionPanelWidgets : public kit::WidgetGui {
  protected:
    void SetUp() override {
        WidgetGui::SetUp();
        ImGui::GetIO().DisplaySize = ImVec2(1000, 1400);
    }
    // Move, press and release get a frame each: ImGui has to see the pointer over the widget
    // before the press, and an ordinary button reports its click on release.
    void click(float x, float y, const std::function<void()>& draw) {
        pointer(x, y);
        frame(draw);
        button(true);
        frame(draw);
        button(false);
        frame(draw);
    }

    session::Session session;
    kept::Settings kept;
    DrivePageState drive;
    std::optional<Notice> notice;
};

TEST_F(SessionPanelWidgets, ASlotClickSetsTheStart) {
    session.kind = SessionKind::Race;
    session.opponent_count = 9;
    // Beyond the end of a grid of six, so the later 3 can only come from the click.
    session.start = 8;
    SessionPanelPlace place{{session, kept, 5, {}}, false, std::nullopt, drive, notice};
    ImVec2 top;
    float width = 0;
    // Position and width can be asked only while a window is being drawn, so they are captured
    // here and used after the frame.
    const auto draw = [&] {
        top = ImGui::GetCursorScreenPos();
        width = ImGui::GetContentRegionAvail().x;
        draw_session_panel(place);
    };
    frames(60, draw);
    // The grid card lies under the kind choice (42 high, then 14 points); its slots start 18 in, 44 down.
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    // ItemSpacing counts twice because ImGui adds it after the kind choice and again after the
    // 14-point gap.
    const ImVec2 origin(top.x + 18, top.y + 42 + spacing + 14 + spacing + 44);
    const ImRect slot3 = grid_slot_rect(grid_layout(6, width - 10), origin, 3);
    click(slot3.GetCenter().x, slot3.GetCenter().y, draw);
    EXPECT_EQ(session.start, 3u);
    EXPECT_EQ(option_value_text(session, kept, 5, O::YouStart), "P3");
    EXPECT_FALSE(notice);
}

TEST_F(SessionPanelWidgets, PresetsWriteAndFewerHidesTheRows) {
    const AidsFolder folder;
    SessionPanelPlace place{{session, kept, 23, {}}, false, folder.documents(), drive, notice};
    ImVec2 top;
    float width = 0;
    const auto draw = [&] {
        top = ImGui::GetCursorScreenPos();
        width = ImGui::GetContentRegionAvail().x;
        draw_driving_aids(place);
    };
    frames(60, draw);
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    const float presets_y = top.y + 26 + spacing + 6 + spacing;
    // Three cards share the width less 8 and two gaps of 14. A width of 936 gives cards of 300
    // with centres at 150, 464 and 778.
    const float card = (width - 8 - 28) / 3;
    const auto preset_centre = [&](int i) { return top.x + static_cast<float>(i) * (card + 14) + card / 2; };

    click(preset_centre(1), presets_y + 42, draw);
    EXPECT_EQ(notice->text, "Aids — Club");
    EXPECT_TRUE(settings::preset_in_use(club(), folder.text()));
    frames(3, draw);
    ASSERT_TRUE(drive.aids_cache);  // read again after the write
    EXPECT_EQ(drive.aids_cache->text, folder.text());

    // The preset in use: nothing written, no notice.
    notice.reset();
    const std::string before = folder.text();
    click(preset_centre(1), presets_y + 42, draw);
    EXPECT_FALSE(notice);
    EXPECT_EQ(folder.text(), before);

    // "Every aid" shows the eleven rows, "Fewer" hides them; the file stays as it was.
    pointer(-100, -100);
    frames(30, draw);
    // The vertex count stands for how much is drawn: more with the rows open, exactly this again
    // once they are hidden. The pointer is moved out of the window before both counts so that
    // hovering does not alter them.
    const std::size_t presets_only = vertex_count();
    // The chip starts 130 points before the right end, or 8 in if the panel is too narrow; 10 more
    // lands inside it.
    const float chip_x = top.x + std::max(width - 130, 8.0f) + 10;
    click(chip_x, top.y + 13, draw);
    EXPECT_TRUE(drive.every_aid);
    frames(60, draw);
    EXPECT_GT(vertex_count(), presets_only);
    click(chip_x, top.y + 13, draw);
    EXPECT_FALSE(drive.every_aid);
    pointer(-100, -100);
    frames(30, draw);
    EXPECT_EQ(vertex_count(), presets_only);
    EXPECT_EQ(folder.text(), before);
    EXPECT_FALSE(notice);
}

// Before the game has made its Documents folder the aids are kept (and saved) for its first start; once the
// folder is there a choice goes into the file and is no longer kept.
TEST_F(SessionPanelWidgets, BeforeTheAidsFileIsThereAChoiceIsKeptThenWrittenIntoIt) {
    // Gets one entry for each call of the save callback, so the number of saves can be checked as
    // well as their content.
    std::vector<std::vector<kept::Aid>> saved;
    SessionPanelPlace place{{session, kept, 23, {}}, false, std::nullopt, drive, notice};
    place.save_kept_aids = [&](const std::vector<kept::Aid>& aids) { saved.push_back(aids); };
    ImVec2 top;
    float width = 0;
    float line_height = 0;
    const auto draw = [&] {
        top = ImGui::GetCursorScreenPos();
        width = ImGui::GetContentRegionAvail().x;
        // The line may wrap, so its height is measured with the width it has in this frame; the
        // presets stand below it.
        line_height = kit::text_size(k_aids_kept_line, {kit::Family::Proportional, 12.0f}, width - 10).y;
        draw_driving_aids(place);
    };
    frames(60, draw);
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    const float card = (width - 8 - 28) / 3;
    const auto preset_centre = [&](int i) { return top.x + static_cast<float>(i) * (card + 14) + card / 2; };
    const float presets_y = top.y + 26 + spacing + 6 + spacing;

    // Lower than in the test above by the height of the line and an 8-point gap, with spacing
    // after both. Once the folder is there the line is gone, and the later click leaves this
    // offset out.
    click(preset_centre(1), presets_y + line_height + spacing + 8 + spacing + 42, draw);
    EXPECT_EQ(notice->text, "Aids — Club");
    EXPECT_EQ(session.aids.size(), club().values.size());
    EXPECT_TRUE(settings::preset_in_use(club(), session::with_kept_aids("", session.aids)));
    // One click saves once, with the full list, not once for each aid.
    EXPECT_EQ(saved, (std::vector<std::vector<kept::Aid>>{session.aids}));
    EXPECT_FALSE(drive.aids_cache) << "there is no file to read";

    const AidsFolder folder;
    place.documents = folder.documents();
    frames(60, draw);
    click(preset_centre(0), presets_y + 42, draw);
    EXPECT_EQ(notice->text, "Aids — Pro");
    EXPECT_TRUE(settings::preset_in_use(settings::aids_presets()[0], folder.text()));
    EXPECT_TRUE(session.aids.empty());
    ASSERT_EQ(saved.size(), 2u);
    // The second save is an empty list. Without it the stored copy would outlive session.aids and
    // bring back a choice the file has already taken in.
    EXPECT_TRUE(saved.back().empty());
}

}  // namespace
}  // namespace vd::app
