/*
 * Checks the SHADERS page from its plain functions up to whole frames drawn through ImGui. The
 * plain tests call the grid, switch, text and chip functions directly. The fixtures keep one App
 * across several frames, because the switches, the chips and their painted rows live in
 * app.shaders_page between draws, and they assert on that state or on what was drawn. Simulated
 * input needs a frame to take effect, so a draw follows each press or pointer step. Module files
 * are real ones in a temporary folder, so a test can change one on disk and see whether it was
 * read again.
 */
#include "app/shaders/shaders_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/main_frame.h"
#include "platform/fake/fake_os.h"
#include "platform/fake/temp_folder.h"
#include "platform/paths.h"
#include "support/app_world.h"
#include "support/widget_test_gui.h"

namespace vd::app {
namespace {

using ac::PatchToggle;

// The expected columns are how often 300 + 14 goes whole into width + 14, at least one, and the
// cards share what the gaps leave. At 928 that is 942 / 314 = 3 columns of (928 - 28) / 3 = 300;
// at 927 a third card would fall below 300, so two of 456.5 remain.
TEST(ModuleGrid, ColumnsOfThreeHundredPointsAndMore) {
    struct Case {
        float width;
        ModuleGrid grid;
    };
    // The heights come to 98 points a row for the nine modules: nine rows give 882, five 490,
    // three 294, two 196. Three and four columns both need three rows. At 200 the single card is
    // narrower than 300 rather than spilling over.
    const Case cases[] = {
        {200, {1, 200, 882}}, {613.5f, {1, 613.5f, 882}},    {614, {2, 300, 490}},  {927, {2, 456.5f, 490}},
        {928, {3, 300, 294}}, {1241, {3, 404.333344f, 294}}, {1242, {4, 300, 294}}, {1556, {5, 300, 196}},
    };
    for (const Case& c : cases) {
        const ModuleGrid got = module_grid(c.width);
        EXPECT_EQ(got.columns, c.grid.columns) << c.width;
        EXPECT_FLOAT_EQ(got.card_width, c.grid.card_width) << c.width;
        EXPECT_FLOAT_EQ(got.height, c.grid.height) << c.width;
    }
}

// A game folder whose patch switches WeatherFX on in its own copy, and two Documents game folders: one
// whose user's copy switches it off, one without a copy. Both are inside the game's Proton prefix of a
// stand-in Steam, where the game reads them off Windows.
struct Folders {
    // Must stay the first member: the initialisers below call it, and members are initialised in
    // the order they are declared.
    platform::TempFolder temp;
    std::string steam = temp.make_folder("steam");
    std::string prefix_documents =
        temp.make_folder("steam/steamapps/compatdata/244210/pfx/drive_c/users/steamuser/Documents");
    std::string game = temp.make_folder("game");
    std::string documents =
        temp.make_folder("steam/steamapps/compatdata/244210/pfx/drive_c/documents/Assetto Corsa");
    std::string bare_documents =
        temp.make_folder("steam/steamapps/compatdata/244210/pfx/drive_c/other/Assetto Corsa");
    Folders() {
        temp.write("game/extension/config/weather_fx.ini", "[BASIC]\nENABLED=1\n");
        write_documents("cfg/extension/weather_fx.ini", "[BASIC]\nENABLED=0\n");
    }
    // Takes a path inside the Documents game folder. The prefix path is spelt out again because
    // the temporary folder wants paths relative to itself, so it has to change together with
    // `documents`.
    void write_documents(std::string_view name, std::string_view text) const {
        temp.write(platform::join(platform::join("steam/steamapps/compatdata/244210/pfx/drive_c/documents",
                                                 "Assetto Corsa"),
                                  name),
                   text);
    }
};

// Index 0 is WeatherFX and index 1 RainFX, by the order of the module table. At the first read the
// user's Off wins over the game's On, and RainFX, which neither copy mentions, stays NotStated.
TEST(ModuleStates, ReadAgainOnlyForOtherFoldersOrOnceForgotten) {
    Folders f;
    ModuleStates states;
    EXPECT_TRUE(refresh_module_states(states, f.game, f.documents));
    EXPECT_EQ(states.switches[0], PatchToggle::Off);
    EXPECT_EQ(states.switches[1], PatchToggle::NotStated);

    // The same folders, spelt with a trailing separator too: nothing is read.
    f.write_documents("cfg/extension/rain_fx.ini", "[BASIC]\nENABLED=1\n");
    // The return value alone would not prove that the files were left alone; RainFX still being
    // NotStated, although its file now says 1, does.
    EXPECT_FALSE(refresh_module_states(states, f.game, f.documents));
    EXPECT_FALSE(refresh_module_states(states, f.game + "/", f.documents));
    EXPECT_EQ(states.switches[1], PatchToggle::NotStated);

    EXPECT_TRUE(refresh_module_states(states, f.game, f.bare_documents));
    EXPECT_EQ(states.switches[0], PatchToggle::On);
    // Having no Documents folder counts as a different folder and causes a read. The second call
    // finds the same absence and must take it for a match, or the files would be read in every
    // frame.
    EXPECT_TRUE(refresh_module_states(states, f.game, std::nullopt));
    EXPECT_FALSE(refresh_module_states(states, f.game, std::nullopt));

    // Forgetting the folders forces a read although they are unchanged, and the RainFX file
    // written earlier is seen at last.
    states.read_for.reset();
    EXPECT_TRUE(refresh_module_states(states, f.game, f.documents));
    EXPECT_EQ(states.switches[1], PatchToggle::On);
}

// Builds a finished scan result with just a game folder and a patch state; the default patch state
// stands for a patch that is not installed.
std::shared_ptr<const ac::Catalogue> game_at(const std::string& folder, ac::ShaderPatchState patch = {}) {
    auto c = std::make_shared<ac::Catalogue>();
    c->game_folder = folder;
    c->patch = std::move(patch);
    return c;
}

class ShadersFrame : public kit::WidgetGui {
  protected:
    ShadersFrame() {
        app.os = &os;
        app.page = Page::Shaders;
    }
    void draw_frame() {
        frame([&] { draw_main_frame(app, gui, {0, 0, 1200, 800}, 1.0f); });
    }
    // Declared before `app`, which keeps a pointer to it: members are destroyed in reverse order,
    // so it outlives the App.
    platform::FakeOs os;
    App app;
    chrome::Gui gui{nullptr};
};

TEST_F(ShadersFrame, TheMainFrameReadsTheSwitchesAgainWhenTheGameOrDocumentsFolderChanges) {
    Folders f;
    os.set_steam_folder(f.steam);
    // The override names the folder that holds "Assetto Corsa", not the game's own folder, hence
    // the parent.
    app.documents_override = std::string(platform::parent_folder(f.documents));
    app.scan = game_at(f.game);
    draw_frame();
    EXPECT_EQ(app.shaders_page.module_states.switches[0], PatchToggle::Off);

    // Kept while the folders stay: a copy changed on the disk is not seen.
    f.write_documents("cfg/extension/weather_fx.ini", "[BASIC]\nENABLED=yes\n");
    draw_frame();
    EXPECT_EQ(app.shaders_page.module_states.switches[0], PatchToggle::Off);

    app.documents_override = std::string(platform::parent_folder(f.bare_documents));
    draw_frame();
    EXPECT_EQ(app.shaders_page.module_states.switches[0], PatchToggle::On) << "the game's own copy";

    // The switch was On just before and the Documents folder still has no copy, so Off can only
    // come from the second game's file.
    const std::string other_game = f.temp.make_folder("game2");
    f.temp.write("game2/extension/config/weather_fx.ini", "[BASIC]\nENABLED=off\n");
    app.scan = game_at(other_game);
    draw_frame();
    EXPECT_EQ(app.shaders_page.module_states.switches[0], PatchToggle::Off);
    ASSERT_TRUE(app.shaders_page.module_states.read_for);
    EXPECT_EQ(app.shaders_page.module_states.read_for->game, other_game);

    // No game found: nothing is read and the page is not drawn.
    app.scan = std::make_shared<const ac::Catalogue>();
    // Cleared first so that a read would leave a trace; otherwise the folders of the earlier read
    // would still stand here.
    app.shaders_page.module_states.read_for.reset();
    draw_frame();
    EXPECT_FALSE(app.shaders_page.module_states.read_for);
}

class ShadersPage : public kit::WidgetGui {
  protected:
    ShadersPage() { ImGui::GetIO().DisplaySize = {1200, 2400}; }  // the whole page in view
    void draw(const ac::Catalogue& catalogue, const std::optional<std::string>& documents) {
        frame([&] { draw_shaders_page(app, catalogue, 1100, documents); });
    }
    // Presses the widget `id` (of the test window's scope) through the keyboard's activation.
    void press(ImGuiID id, const ac::Catalogue& catalogue, const std::optional<std::string>& documents) {
        // ImGui queues the activation and carries it out when the widget is next submitted, so the
        // page has to be drawn right after.
        ImGui::ActivateItemByID(id);
        draw(catalogue, documents);
    }
    // The id `make` gives in the test window's scope.
    template <class Make>
    ImGuiID id_in_window(Make&& make) {
        // ImGui hashes an id together with the current window's id stack, so it must be worked out
        // inside a frame. That frame holds no page, only the call to `make`.
        ImGuiID id = 0;
        frame([&] { id = make(); });
        return id;
    }
    ImGuiID module_card_id(std::size_t j) {
        // The text has to match the id the page gives its cards, or the press would reach no
        // widget.
        return id_in_window(
            [&] { return ImGui::GetID(("csp-module" + std::string(ac::k_patch_modules[j].file)).c_str()); });
    }
    App app;
};

TEST_F(ShadersPage, APressOnAModuleCardSwitchesItInTheUsersCopyEvenWithoutThePatch) {
    Folders f;
    const auto catalogue = game_at(f.game);  // no loader, no folder: the cards are dimmed
    ModuleStates& states = app.shaders_page.module_states;
    // Done by hand because the tests here draw the page directly, while the reading when due
    // belongs to show_shaders_page.
    refresh_module_states(states, f.game, f.bare_documents);
    ASSERT_EQ(states.switches[1], PatchToggle::NotStated);
    draw(*catalogue, f.bare_documents);

    const ImGuiID rain = module_card_id(1);
    press(rain, *catalogue, f.bare_documents);
    EXPECT_EQ(states.switches[1], PatchToggle::On);
    ASSERT_TRUE(app.shaders_page.message);
    EXPECT_EQ(*app.shaders_page.message,
              (ac::PatchReport{"RainFX on \u2014 the game picks it up the next time it starts", true}));
    // The file is checked as well as the state in memory: the Documents folder held no copy
    // before, so the press must have created one.
    const std::string copy = ac::patch_override_file(f.bare_documents, "rain_fx.ini");
    EXPECT_EQ(ac::read_enabled_switch(platform::read_file(copy).value()), PatchToggle::On);

    press(rain, *catalogue, f.bare_documents);
    EXPECT_EQ(states.switches[1], PatchToggle::Off);
    EXPECT_EQ(app.shaders_page.message->text,
              "RainFX off \u2014 the game picks it up the next time it starts");
    EXPECT_EQ(ac::read_enabled_switch(platform::read_file(copy).value()), PatchToggle::Off);

    // No Documents folder: said in the warm colour, nothing switched.
    press(rain, *catalogue, std::nullopt);
    EXPECT_EQ(states.switches[1], PatchToggle::Off);
    EXPECT_FALSE(app.shaders_page.message->good);
    // Draws once more with the failure message in place from the start of the frame, so that its
    // colour can be looked for.
    draw(*catalogue, std::nullopt);
    EXPECT_TRUE(drew(kit::theme_colour(kit::Slot::accent_warm)));
}

// With nothing flagged the line is never warm, patch or not, since nothing goes without. From one
// upwards a missing patch turns it warm. The count is written without a thousands separator.
TEST(MadeForThePatch, TheLineSaysHowManyAndWhetherTheyGoWithoutIt) {
    EXPECT_EQ(made_for_patch_line(0, true),
              (MadeForPatchLine{"Nothing installed brings its own configuration for the patch.", false}));
    EXPECT_EQ(made_for_patch_line(0, false).warm, false);
    EXPECT_EQ(made_for_patch_line(3, true),
              (MadeForPatchLine{"3 of what is installed brings its own lights, instruments or rain for the "
                                "patch, and gets them.",
                                false}));
    EXPECT_EQ(
        made_for_patch_line(1000, false),
        (MadeForPatchLine{"1000 of what is installed brings its own lights, instruments or rain for the "
                          "patch \u2014 and without it, drives without them.",
                          true}));
}

ac::Catalogue flagged_catalogue() {
    ac::Catalogue c;
    c.game_folder = "/games/ac";
    for (const char* name : {"Alpha", "Bravo\tGT", "Charlie"}) {
        ac::CarEntry car;
        car.name = name;
        c.cars.push_back(car);
    }
    // The flags run parallel to the cars, one for each, as those of the tracks do below. Leaving
    // the first entry of both lists unflagged makes a chip's place among the chips differ from its
    // index in the catalogue.
    c.car_patch_config = {false, true, true};
    for (const char* name : {"Ring", "Ring (short)"}) {
        ac::TrackEntry track;
        track.name = name;
        c.tracks.push_back(track);
    }
    c.track_patch_config = {false, true};
    return c;
}

TEST(MadeForThePatch, ChipsAreTheFlaggedCarsThenCircuitsInRowsThatWrap) {
    std::vector<PatchChip> chips = collect_patch_chips(flagged_catalogue());
    ASSERT_EQ(chips.size(), 3u);
    EXPECT_EQ(chips[0].label, "Bravo GT") << "drawn as a space";
    EXPECT_EQ(chips[0].index, 1u);
    EXPECT_EQ(chips[2].label, "Ring (short)");
    EXPECT_TRUE(chips[2].circuit);
    EXPECT_EQ(chips[2].index, 1u);

    // Widths 50, 60, 200, 30 with 8 between them.
    chips.push_back({"d", 3, false});
    // Collecting does not measure, so the widths are set by hand and the result does not depend on
    // a font.
    for (auto [i, w] : {std::pair{0, 50.0f}, {1, 60.0f}, {2, 200.0f}, {3, 30.0f}})
        chips[static_cast<std::size_t>(i)].width = w;
    struct Case {
        float width;
        std::vector<std::size_t> rows;
    };
    // On one line the chips would end at 50, 118, 326 and 364. So 330 pushes out only the last,
    // and 318 starts a row at the third, where 200 + 8 + 30 = 238 still fits. At 10 each chip is
    // too wide and gets its own row, with no empty row before the first.
    const Case cases[] = {
        {400, {0}}, {330, {0, 3}}, {318, {0, 2}}, {150, {0, 2, 3}}, {100, {0, 1, 2, 3}}, {10, {0, 1, 2, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lay_out_chips(chips, c.width, 8), c.rows) << c.width;
    // Laid out again because each call overwrites x and the last case used width 10. The second
    // chip starts at 50 + 8 = 58, the third at the left edge of a new row.
    lay_out_chips(chips, 150, 8);
    EXPECT_FLOAT_EQ(chips[1].x, 58);
    EXPECT_FLOAT_EQ(chips[2].x, 0);
}

TEST_F(ShadersPage, AChipOpensLibraryOnItsCarOrCircuit) {
    const ac::Catalogue catalogue = flagged_catalogue();
    draw(catalogue, std::nullopt);
    const PatchChips& list = app.shaders_page.chips;
    ASSERT_EQ(list.chips.size(), 3u);
    // The clicks below use one height for all chips, which holds only while they share a single
    // row.
    ASSERT_EQ(list.row_starts.size(), 1u);
    // A click at `x` along the row of chips, `y` below its top.
    const auto click = [&](float x, float y) {
        // Moving, pressing and releasing each get a frame of their own, so the page sees the hover
        // before the button goes down and a full click after it.
        pointer(list.left + x, list.top + y);
        draw(catalogue, std::nullopt);
        button(true);
        draw(catalogue, std::nullopt);
        button(false);
        draw(catalogue, std::nullopt);
    };
    // Just inside the right edge of the second chip, which is Charlie: the selection is its
    // catalogue index 2, not its chip index 1.
    click(list.chips[1].x + list.chips[1].width - 2, 13);
    EXPECT_EQ(app.page, Page::Library);
    EXPECT_EQ(app.library.view, LibraryView::Cars);
    EXPECT_EQ(app.library.selected_car, 2u);

    // The page is set back because drawing here ignores app.page; without it the check after the
    // next click would pass on the old value.
    app.page = Page::Shaders;
    click(list.chips[2].x + 2, 24);
    EXPECT_EQ(app.page, Page::Library);
    EXPECT_EQ(app.library.view, LibraryView::Circuits);
    EXPECT_EQ(app.library.selected_layout, 1u);

    // Between two chips, and below the row: nothing.
    app.page = Page::Shaders;
    click(list.chips[1].x - 2, 13);
    click(list.chips[0].x + 5, 28);
    EXPECT_EQ(app.page, Page::Shaders);
}

// The chips are kept under the catalogue's generation number, so whoever changes a catalogue must
// give it a new one. Flagging Alpha in place leaves three chips; the new number brings the fourth.
TEST_F(ShadersPage, TheChipsAreCollectedOncePerCatalogue) {
    ac::Catalogue catalogue = flagged_catalogue();
    draw(catalogue, std::nullopt);
    draw(catalogue, std::nullopt);
    // Lists changed in place without a new generation are not looked at again; a new catalogue is.
    catalogue.car_patch_config = {true, true, true};
    draw(catalogue, std::nullopt);
    EXPECT_EQ(app.shaders_page.chips.chips.size(), 3u);
    catalogue.generation = ac::next_catalogue_generation();
    draw(catalogue, std::nullopt);
    EXPECT_EQ(app.shaders_page.chips.chips.size(), 4u);
}

// Rows of chips painted once are copied in later frames: what is drawn stays what painting drew, also
// after the palette changes.
TEST_F(ShadersPage, ChipRowsKeptBetweenFramesDrawWhatPaintingThemDrew) {
    // Motion is off so that no easing makes two otherwise equal frames differ.
    looks({"Terminal", false, Corners::Soft, Motion::Off});
    ac::Catalogue catalogue = flagged_catalogue();
    for (int n = 0; n < 60; ++n) {
        ac::CarEntry car;
        car.name = "Car " + std::to_string(n);
        catalogue.cars.push_back(car);
        catalogue.car_patch_config.push_back(true);
    }
    // Copies the vertices of all draw lists, because ImGui's draw data is good only until the next
    // frame begins.
    const auto vertices = [] {
        std::vector<ImDrawVert> all;
        const ImDrawData* data = ImGui::GetDrawData();
        for (int i = 0; i < data->CmdListsCount; ++i)
            all.insert(all.end(), data->CmdLists[i]->VtxBuffer.begin(), data->CmdLists[i]->VtxBuffer.end());
        return all;
    };
    // Compares exactly, without tolerance: a copied row must land on the very positions, texture
    // points and colours that painting gave.
    const auto same = [](const std::vector<ImDrawVert>& a, const std::vector<ImDrawVert>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](const ImDrawVert& x, const ImDrawVert& y) {
                              return x.pos.x == y.pos.x && x.pos.y == y.pos.y && x.uv.x == y.uv.x &&
                                     x.uv.y == y.uv.y && x.col == y.col;
                          });
    };
    draw(catalogue, std::nullopt);
    draw(catalogue, std::nullopt);  // the rows are painted and kept
    // Makes sure there is a second row and that it was really kept; without this the comparison
    // could pass with nothing copied.
    ASSERT_GT(app.shaders_page.chips.row_starts.size(), 1u);
    ASSERT_FALSE(app.shaders_page.chips.painted[1].vertices.empty());
    const auto painted = vertices();
    draw(catalogue, std::nullopt);  // copied
    EXPECT_TRUE(same(painted, vertices()));

    // Another palette: the kept rows are painted again, as a page never drawn before paints them.
    looks({"Paper", false, Corners::Soft, Motion::Off});
    draw(catalogue, std::nullopt);
    draw(catalogue, std::nullopt);
    const auto kept = vertices();
    // A new App has no kept rows and has to paint them all, which gives the reference for the rows
    // repainted in the new palette.
    App fresh;
    frame([&] { draw_shaders_page(fresh, catalogue, 1100, std::nullopt); });
    EXPECT_TRUE(same(kept, vertices()));
}

// Starts from a state in which all has been looked at: switches read, content scanned, machine
// facts present. The call must undo each of these, yet leave the dropped files alone.
TEST(LookAgain, ReadsTheSwitchesContentAndMachineAgainAndKeepsWhatWasDropped) {
    App app;
    app.os = &lasting_fake_os();
    app.scan = game_at("/games/ac");
    app.shaders_page.module_states.read_for = ModuleStates::Folders{"/games/ac", std::nullopt};
    app.dropped.not_recognised = {"/downloads/notes.txt"};
    app.machine_check.slot = ac::MachineFacts{};

    look_at_the_game_again(app, "/games/ac");
    EXPECT_FALSE(app.shaders_page.module_states.read_for);
    EXPECT_TRUE(std::holds_alternative<Receiver<ac::Catalogue>>(app.scan)) << "a new content scan";
    // The outer optional tells whether a check was begun for some folder, the inner one whether
    // there was a game folder at all.
    EXPECT_EQ(app.machine_check.checked_game_folder, std::optional<std::optional<std::string>>("/games/ac"));
    EXPECT_TRUE(app.pending_plan);
    EXPECT_EQ(app.dropped.not_recognised, std::vector<std::string>{"/downloads/notes.txt"});
}

}  // namespace
}  // namespace vd::app
