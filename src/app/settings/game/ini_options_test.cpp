/*
 * Checks the two option tables, then the functions that turn an INI file's text into what a card
 * shows and a press into the value to write, and finally the drawing itself under a simulated
 * pointer. The plain tests pass text in and compare results, with no window needed. The widget
 * tests share a fixture that first lets the cards settle and records where they lie, then presses
 * at points worked out from the layout's own measures. The file's text is a string held by the
 * test, so a press shows up only in what the drawing routine returns.
 */
#include "app/settings/game/ini_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "kit/widget.h"
#include "support/widget_test_gui.h"

namespace vd::settings {
namespace {

// Compares the key exactly, case included, and ignores the section. The reference points into the
// table itself, not into a copy.
const IniRow& row_of(std::span<const IniRow> rows, std::string_view key) {
    const auto at = std::ranges::find(rows, key, &IniRow::key);
    EXPECT_NE(at, rows.end()) << key;
    return *at;
}

const IniPreset& preset_of(std::span<const IniPreset> presets, std::string_view name) {
    const auto at = std::ranges::find(presets, name, &IniPreset::name);
    EXPECT_NE(at, presets.end()) << name;
    return *at;
}

// Pins the sizes and the order that other tests and presets lean on: a driving aids preset names
// the first ten of the eleven rows.
TEST(IniOptionTables, ShapesTheGameReads) {
    EXPECT_EQ(aids_rows().size(), 11u);
    EXPECT_EQ(video_rows().size(), 9u);
    for (const IniPreset& p : aids_presets()) {
        ASSERT_EQ(p.values.size(), 10u) << p.name;
        // Written in the order of the rows; the blankets are left to the driver.
        for (std::size_t i = 0; i < p.values.size(); ++i)
            EXPECT_EQ(p.values[i].key, aids_rows()[i].key) << p.name;
    }
    for (const IniPreset& p : video_presets()) {
        ASSERT_EQ(p.values.size(), 6u) << p.name;
        // Six of the nine picture rows belong to a preset; pressing one must leave full screen and
        // the frame cap as the driver has them.
        for (const IniValue& v : p.values) {
            EXPECT_NE(v.key, "FULLSCREEN");
            EXPECT_NE(v.key, "FPS_CAP_MS");
        }
    }
    // The index matters as well as the value: DAMAGE has to be the eighth value written.
    EXPECT_EQ(preset_of(aids_presets(), "Club").values[7], (IniValue{"ASSISTS", "DAMAGE", "50"}));
    EXPECT_EQ(preset_of(video_presets(), "Quality").values[3],
              (IniValue{"ASSETTOCORSA", "WORLD_DETAIL", "5"}));
}

TEST(IniRowView, ShowsWhatTheFileHolds) {
    // A row with choices fills `selected` or `extra` and leaves `on` false and `line` empty; an
    // on/off row does the reverse.
    struct Case {
        const char* what;
        std::span<const IniRow> rows;
        const char* key;
        const char* text;
        std::optional<std::size_t> selected;
        std::optional<std::string> extra;
        bool on;
        std::string line;
    };
    // Section names match in any case and the spaces around a value are dropped, so "ABS= 3 "
    // gives the chip "3". Choices compare as numbers with a small tolerance, while a switch
    // compares text, which is why "1.0" is shown as it stands and counts as off.
    const Case cases[] = {
        {"a choice", aids_rows(), "ABS", "[ASSISTS]\nABS=1\n", 1, {}, false, ""},
        {"a value no choice has", aids_rows(), "ABS", "[ASSISTS]\nABS= 3 \n", {}, "3", false, ""},
        {"absent: nothing selected", aids_rows(), "ABS", "[ASSISTS]\nDAMAGE=0\n", {}, {}, false, ""},
        {"within 0.01 of a frame time",
         video_rows(),
         "FPS_CAP_MS",
         "[VIDEO]\nFPS_CAP_MS=16.666\n",
         1,
         {},
         false,
         ""},
        {"just outside it",
         video_rows(),
         "FPS_CAP_MS",
         "[VIDEO]\nFPS_CAP_MS=16.65\n",
         {},
         "16.65",
         false,
         ""},
        {"on is exactly 1", aids_rows(), "AUTO_CLUTCH", "[assists]\nAUTO_CLUTCH=1\n", {}, {}, true, "On"},
        {"1.0 is not on", aids_rows(), "AUTO_CLUTCH", "[ASSISTS]\nAUTO_CLUTCH=1.0\n", {}, {}, false, "1.0"},
        {"off", aids_rows(), "AUTO_CLUTCH", "[ASSISTS]\nAUTO_CLUTCH=0\n", {}, {}, false, "Off"},
        {"absent",
         aids_rows(),
         "AUTO_SHIFTER",
         "[ASSISTS]\nAUTO_CLUTCH=1\n",
         {},
         {},
         false,
         "NOT SET — THE GAME DECIDES"},
        {"an unreadable file is empty text",
         video_rows(),
         "HQ",
         "",
         {},
         {},
         false,
         "NOT SET — THE GAME DECIDES"},
    };
    for (const Case& c : cases) {
        const IniRowView view = ini_row_view(row_of(c.rows, c.key), c.text);
        EXPECT_EQ(view.selected, c.selected) << c.what;
        EXPECT_EQ(view.extra_chip, c.extra) << c.what;
        EXPECT_EQ(view.on, c.on) << c.what;
        EXPECT_EQ(view.value_line, c.line) << c.what;
    }
}

TEST(IniRowView, PressesWriteTheOtherValue) {
    const IniRow& abs = row_of(aids_rows(), "ABS");
    const IniRowView factory = ini_row_view(abs, "[ASSISTS]\nABS=1\n");
    EXPECT_EQ(ini_chip_press(abs, factory, 1), std::nullopt);  // already selected
    EXPECT_EQ(ini_chip_press(abs, factory, 2), "2");
    // The row has three choices, at 0 to 2. The unmatched "3" becomes the chip at index 3, which
    // has no value of its own to write.
    const IniRowView odd = ini_row_view(abs, "[ASSISTS]\nABS=3\n");
    EXPECT_EQ(ini_chip_press(abs, odd, 1), "1");
    EXPECT_EQ(ini_chip_press(abs, odd, 3), std::nullopt);  // the extra chip

    const IniRow& clutch = row_of(aids_rows(), "AUTO_CLUTCH");
    // "1.0" reads as off, so the press writes "1" and not "0".
    EXPECT_EQ(ini_switch_press(ini_row_view(clutch, "[ASSISTS]\nAUTO_CLUTCH=1.0\n")), "1");
    EXPECT_EQ(ini_switch_press(ini_row_view(clutch, "[ASSISTS]\nAUTO_CLUTCH=1\n")), "0");
    EXPECT_EQ(ini_switch_press(ini_row_view(clutch, "")), "1");
}

TEST(PresetInUse, EveryValueMatchesWhateverTheOrderOrCase) {
    const IniPreset& club = preset_of(aids_presets(), "Club");
    // The section is split in two blocks with different case, one key is in lower case, the order
    // is not the preset's, and TYRE_WEAR is "1.0" where the preset has a plain number. None of
    // this may stop the match.
    const std::string shuffled =
        "[assists]\nFUEL_RATE=1\nTYRE_WEAR=1.0\nDAMAGE=50\nIDEAL_LINE=0\nAUTO_SHIFTER=0\n"
        "TYRE_BLANKETS=1\n[Assists]\nAUTO_BLIP=1\nauto_clutch=1\nSTABILITY_CONTROL=0\nTRACTION_CONTROL="
        "1\nABS=1\n";
    EXPECT_TRUE(preset_in_use(club, shuffled));
    std::string blankets_off = shuffled;
    // The 15 characters replaced are the whole of "TYRE_BLANKETS=1". The preset has no value for
    // that key, so changing it leaves the preset in use.
    blankets_off.replace(blankets_off.find("TYRE_BLANKETS=1"), 15, "TYRE_BLANKETS=0");
    EXPECT_TRUE(preset_in_use(club, blankets_off));
    EXPECT_FALSE(preset_in_use(club, ac::ini_set(shuffled, "ASSISTS", "DAMAGE", "100")));
    // One value changed by hand must leave no preset marked, not move the mark to another one.
    for (const IniPreset& p : aids_presets())
        EXPECT_FALSE(preset_in_use(p, ac::ini_set(shuffled, "ASSISTS", "DAMAGE", "100"))) << p.name;
    EXPECT_FALSE(preset_in_use(club, ""));
    EXPECT_FALSE(preset_in_use(club, "[ASSISTS]\nABS=1\n"));  // keys missing
    EXPECT_TRUE(preset_in_use(IniPreset{"none", "", {}}, ""));
}

TEST(IniGrid, ColumnsFollowTheWidth) {
    struct Case {
        float width;
        int columns;
        float column_width;
        float height;
    };
    // The grid keeps 8 points of the width free and puts 14 between columns: 700 gives (692 - 14)
    // / 2 = 339. Eleven cards in two columns need six lines of 110, and in three columns four,
    // since a part-filled line counts whole.
    for (const Case& c : {
             Case{300, 1, 292, 11 * 110},
             Case{700, 2, 339, 6 * 110},
             Case{1040, 3, (1032.0f - 28) / 3, 4 * 110},
             Case{20, 1, 12, 11 * 110},
         }) {
        const IniGrid grid = ini_grid(c.width, 11);
        EXPECT_EQ(grid.columns, c.columns) << c.width;
        EXPECT_FLOAT_EQ(grid.column_width, c.column_width) << c.width;
        EXPECT_FLOAT_EQ(grid.height, c.height) << c.width;
    }
    const IniGrid grid = ini_grid(700, 11);
    // Cards fill line by line. In two columns, card 3 is second on the second line, at x = 339 +
    // 14 = 353 and y = 110; card 10 is first on the sixth line, at y = 5 * 110 = 550.
    EXPECT_EQ(ini_grid_cell(grid, 3), (std::pair<float, float>{353, 110}));
    EXPECT_EQ(ini_grid_cell(grid, 10), (std::pair<float, float>{0, 550}));
}

// Drives a drawing routine through whole frames. `settle` has to run before `press_at`, because it
// records the origin and width from which the tests work out where to press.
class IniOptionWidgets : public kit::WidgetGui {
  protected:
    // Runs frames until the entrances have settled; the grid's top-left and available width.
    template <class Draw>
    void settle(Draw&& draw) {
        // Position and width are taken anew in each frame just before drawing, so the last,
        // settled frame's values remain.
        frames(90, [&] {
            origin_ = ImGui::GetCursorScreenPos();
            width_ = ImGui::GetContentRegionAvail().x;
            draw();
        });
    }
    // Presses and releases the pointer at (x, y), a frame each, and gives what each frame returned.
    template <class Draw>
    void press_at(float x, float y, Draw&& draw) {
        // The pointer gets a frame of its own before the button goes down, so the widget under it
        // is already hovered when pressed. The answer reaches the test through the variables
        // `draw` captures.
        pointer(x, y);
        frame(draw);
        button(true);
        frame(draw);
        button(false);
        frame(draw);
    }
    ImVec2 origin_;
    float width_ = 0;
};

TEST_F(IniOptionWidgets, RowsAnswerTheChosenValueAndNeverTheFilesOwn) {
    std::string text = "[ASSISTS]\nABS=3\nAUTO_CLUTCH=1.0\n";
    // `chosen` is overwritten every frame, and a press is answered in one frame only; `any` keeps
    // the last answer until the test resets it.
    std::optional<std::pair<IniRow, std::string>> chosen;
    std::optional<std::pair<IniRow, std::string>> any;
    const auto draw = [&] {
        chosen = draw_ini_option_rows("aids", aids_rows(), text);
        if (chosen) any = chosen;
    };
    settle(draw);
    const IniGrid grid = ini_grid(width_, aids_rows().size());
    ASSERT_EQ(grid.columns, 2);
    const auto cell = [&](std::size_t i) {
        const auto [x, y] = ini_grid_cell(grid, i);
        return ImVec2(origin_.x + x, origin_.y + y);
    };

    // AUTO_CLUTCH (row 3) reads 1.0: shown off, so a press anywhere on its card writes "1".
    press_at(cell(3).x + 100, cell(3).y + 80, draw);
    ASSERT_TRUE(any);
    EXPECT_EQ(any->first.key, "AUTO_CLUTCH");
    EXPECT_EQ(any->second, "1");

    // ABS (row 0): the chips are Off, Factory, On, then the file's "3". Pressing "3" does nothing.
    any.reset();
    // The chip row starts 60 points below the card's top, and 13 more lands inside a chip.
    const float chips_y = cell(0).y + 60 + 13;
    float x = cell(0).x + 14;
    std::vector<float> centres;
    for (std::string_view label : {"Off", "Factory", "On", "3"}) {
        // Repeats the drawing's measures: text plus 20 points for a chip and 6 between chips. If
        // the chips are restyled, these numbers must change with them or the presses miss.
        const float w = kit::text_size(label, {kit::Family::Proportional, 12}).x + 20;
        centres.push_back(x + w / 2);
        x += w + 6;
    }
    press_at(centres[3], chips_y, draw);
    EXPECT_FALSE(any);
    press_at(centres[1], chips_y, draw);
    ASSERT_TRUE(any);
    EXPECT_EQ(any->first.key, "ABS");
    EXPECT_EQ(any->second, "1");
    EXPECT_EQ(text, "[ASSISTS]\nABS=3\nAUTO_CLUTCH=1.0\n");  // nothing written here
}

TEST_F(IniOptionWidgets, APresetInUseIsNotAnsweredAnotherIs) {
    std::string text;
    // Applying the preset's values to an empty text one by one builds a file in which that preset,
    // and no other, is in use.
    for (const IniValue& v : preset_of(aids_presets(), "Club").values)
        text = ac::ini_set(text, v.section, v.key, v.value);
    std::optional<IniPreset> any;
    const auto draw = [&] {
        if (auto p = draw_ini_presets("aids", aids_presets(), text)) any = std::move(p);
    };
    settle(draw);
    // Three cards share the width less the 8 points kept free and two gaps of 14, hence 28.
    const float card_width = (width_ - 8 - 28) / 3;
    const auto centre_of = [&](int i) {
        return origin_.x + static_cast<float>(i) * (card_width + 14) + card_width / 2;
    };

    press_at(centre_of(1), origin_.y + 40, draw);  // Club, in use
    EXPECT_FALSE(any);
    press_at(centre_of(2), origin_.y + 40, draw);
    ASSERT_TRUE(any);
    EXPECT_EQ(any->name, "Learning");
    EXPECT_TRUE(drew(kit::theme_colour(kit::Slot::accent_warm)));  // the in-use outline
}

}  // namespace
}  // namespace vd::settings
