/*
 * Drives the sidebar, the header and the command palette through simulated ImGui frames, and
 * checks the plain functions behind them directly. The fixtures build on kit::WidgetGui: a test
 * sets fields of its own App, feeds pointer or key input, runs a frame so the drawing code reacts,
 * then reads the App back. Input needs a frame drawn after it before its effect can be read.
 * Geometry is taken from the same functions the drawing uses, so clicks follow the layout, and the
 * livery tests work on a temporary game folder.
 */
#include "app/main_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "ambient/ambient.h"

#include "app/frame_steps.h"
#include "app/palette.h"
#include "app/title_bar.h"
#include "chrome/window_runner.h"
#include "kit/context_memory.h"
#include "kit/motion.h"
#include "platform/fake/temp_folder.h"
#include "support/app_world.h"
#include "support/widget_test_gui.h"

namespace vd::app {
namespace {

class MainFrame : public kit::WidgetGui {
  protected:
    // HOME asks for the server list: a closed local port answers at once, and the test waits for that
    // answer, so no request is still starting while the program ends.
    MainFrame() { app.kept.lobby = {"127.0.0.1:9"}; }
    // The body runs before the members are destroyed, so the fetch is still there to wait on. It
    // is null when no request was made. The answer itself does not matter and is dropped.
    ~MainFrame() override {
        if (app.online.fetch) (void)app.online.fetch->receive_for(std::chrono::seconds(60));
    }
    App app;
    chrome::Gui gui{nullptr};
    // The panel's bottom edge in draw(). A test that changes it must pass the same value to
    // sidebar_row_rect, or its clicks miss the rows.
    float height = 780;
    void draw() {
        // Entrance 1 means the page has fully arrived: no downward shift of the content and full
        // opacity.
        frame([&] { draw_main_frame(app, gui, {0, 0, 800, height}, 1.0f); });
    }
    // Move, press and release each get a frame of their own, so the row is hovered before the
    // press and the press is seen before the release.
    void click(ImVec2 at) {
        pointer(at.x, at.y);
        draw();
        button(true);
        draw();
        button(false);
        draw();
    }
};

TEST_F(MainFrame, EverySidebarRowOpensItsPageAndTheSettingsRowStandsApart) {
    looks({"Terminal", false, Corners::Soft, Motion::Off});
    // Where all nine fit (682 points and taller) the rows keep their 46-point pitch.
    EXPECT_EQ(sidebar_row_rect({0, 0}, 780, 0).Min.y, 84);
    // The room would allow (780 - 188 - 84 + 4) / 9 = 56.9 points a row, which the clamp holds at
    // 46. Row 7 therefore starts at 406.
    EXPECT_EQ(sidebar_row_rect({0, 0}, 780, 7).Min.y, 84 + 46 * 7);
    // In plain sequence the last row would start at 84 + 46 * 8 = 452; being pinned, it drops to
    // 546, just above the machine block.
    EXPECT_EQ(sidebar_row_rect({0, 0}, 780, 8).Min.y, 780 - 234);
    // Each row differs from the one clicked before it, so a click that did nothing would leave the
    // wrong page showing.
    for (std::size_t i : {8u, 1u, 4u, 0u, 7u}) {
        click(sidebar_row_rect({0, 0}, 780, i).GetCenter());
        EXPECT_EQ(app.page, k_pages[i].page) << k_pages[i].label;
    }
    // draw_page calls the entry's draw function without checking it, so a row without one must not
    // get into the table.
    for (const PageEntry& row : k_pages)
        EXPECT_TRUE(row.draw) << row.label;
}

// 640 points is the smallest window; the largest zoom (1.6) makes it 400.
TEST_F(MainFrame, TheSidebarsRowsStayApartAtEveryHeightTheWindowAllows) {
    looks({"Terminal", false, Corners::Soft, Motion::Off});
    // With nine rows the machine block needs a bottom of at least 556, so 400 and 500 leave it
    // out. 600 and 640 keep it with tightened rows, 682 gives exactly 46 points a row, and 1440 is
    // held at 46.
    for (float bottom : {400.0f, 500.0f, 600.0f, 640.0f, 682.0f, 1440.0f}) {
        for (std::size_t i = 0; i + 1 < k_pages.size(); ++i) {
            const ImRect row = sidebar_row_rect({0, 0}, bottom, i);
            EXPECT_LT(row.Max.y, sidebar_row_rect({0, 0}, bottom, i + 1).Min.y)
                << bottom << ' ' << k_pages[i].label;
            // 28 is the tightest pitch of 32 less the gap of 4.
            EXPECT_GE(row.GetHeight(), 28) << bottom;
        }
        // At 400 the pitch is (302 + 4) / 9 = 34, so the last row starts at 84 + 34 * 8 = 356 and
        // ends at 386, exactly 14 above the bottom.
        EXPECT_LE(sidebar_row_rect({0, 0}, bottom, k_pages.size() - 1).Max.y, bottom - 14) << bottom;
    }
    for (float h : {640.0f, 400.0f}) {
        height = h;
        // Back to Home each time, or the Settings page left by the first height would let the
        // second pass without a click.
        app.page = Page::Home;
        click(sidebar_row_rect({0, 0}, h, k_pages.size() - 1).GetCenter());
        EXPECT_EQ(app.page, Page::Settings) << h;
    }
}

// The game started from DRIVE runs for hours, often with the launcher in front on another screen: the
// running button's pulse and sweep, the halos and the background move while the player uses the window
// and stand still, asking for no frame, once it has gone untouched a while; a touch wakes them.
TEST_F(MainFrame, WhileTheGameRunsAnUntouchedWindowComesToRest) {
    looks({"Terminal", false, Corners::Soft, Motion::Full});
    // The halos ask for their next frame through app.window and are silent without one.
    app.window = std::make_shared<chrome::WindowHandle>();
    app.scan = std::make_shared<const ac::Catalogue>(two_cars_two_layouts());
    app.chosen_car = 0;
    app.chosen_track = 0;
    app.page = Page::Drive;
    app.process_watch.latest = instance::RunningPrograms{true, true, 7};
    // Draws one frame and returns the seconds until the soonest frame asked for, or nothing if
    // none was. Requests come by two ways, the kit's own and the window handle's; the handle gives
    // a point in time, which is turned into a delay before the two are compared.
    const auto next_frame = [&](double step) {
        frame([&] { draw_main_frame(app, gui, {0, 0, 800, height}, 1.0f); }, step);
        std::optional<double> after = kit::take_repaint_request();
        if (const auto at = app.window->take_pending().repaint_at) {
            const double halo =
                std::chrono::duration<double>(*at - chrome::WindowHandle::Clock::now()).count();
            after = std::min(after.value_or(halo), halo);
        }
        return after;
    };
    // Long after the entrances have played, the running button still asks for frames at a modest rate.
    for (int i = 0; i < 100; ++i)
        next_frame(0.05);
    const std::optional<double> moving = next_frame(0.05);
    ASSERT_TRUE(moving.has_value());
    // At least 0.04 s between frames, so no more than 25 a second.
    EXPECT_GE(*moving, 0.04);
    // A single step as long as the rest time is enough: the window counts as touched only while
    // the untouched time is strictly below it.
    EXPECT_FALSE(next_frame(ambient::k_ambient_rest_after_seconds).has_value());
    EXPECT_FALSE(next_frame(60).has_value());
    // The input is stamped with the time the next frame will have, so that frame sees an untouched
    // time of about zero.
    gui.note_input_at(now_ + 0.05);
    EXPECT_TRUE(next_frame(0.05).has_value());
}

TEST(Sidebar, MachineStatesAndTheDriversInitial) {
    // Without a report nothing is known, so even an engineer that was found stays Unreported.
    EXPECT_EQ(machine_states(std::nullopt, true), MachineStates{});
    const instance::RunningPrograms steam_only{true, false, 7};
    // The process id 7 is ignored while the engineer's program has not been found.
    EXPECT_EQ(machine_states(steam_only, false),
              (MachineStates{MachineState::Running, MachineState::Off, MachineState::Unreported}));
    EXPECT_EQ(machine_states(steam_only, true).engineer, MachineState::Running);
    EXPECT_EQ(driver_initial(""), "?");
    EXPECT_EQ(driver_initial("lena"), "L");
    // The first character takes two bytes and must be cut whole; its upper case is two letters, so
    // an initial can be longer than one.
    EXPECT_EQ(driver_initial("\u00dfimon"), "SS");
    EXPECT_EQ(page_title(Page::Records), "Your best laps");
}

// ---- the chosen car's liveries ----

TEST(Liveries, ListedOncePerCarKeepingTheSessionsLiveryWhenTheCarHasIt) {
    // The skins are made out of order, and only one gets a preview, to show the sorting and the
    // gaps in the preview list.
    platform::TempFolder game;
    for (const char* skin : {"b_blue", "a_red", "c_green"})
        game.make_folder(std::string("content/cars/vd_gt/skins/") + skin);
    game.write("content/cars/vd_gt/skins/b_blue/preview.jpg", "jpg");
    game.make_folder("content/cars/vd_bare");
    std::vector<ac::CarEntry> cars(2);
    cars[0].id = "vd_gt";
    cars[1].id = "vd_bare";

    App app;
    refresh_chosen_car_liveries(app, game.path(), cars);  // no car chosen: nothing listed
    EXPECT_EQ(app.drive_page.liveries.car_id, "");

    app.chosen_car = 0;
    app.session.skin = "b_blue";
    refresh_chosen_car_liveries(app, game.path(), cars);
    // A reference into the app, so the checks further down see what later refreshes put there.
    const ChosenCarLiveries& list = app.drive_page.liveries;
    ASSERT_EQ(list.liveries.size(), 3u);
    EXPECT_EQ(list.liveries[0].id, "a_red");
    EXPECT_EQ(list.liveries[2].id, "c_green");
    EXPECT_EQ(list.index, 1u);
    EXPECT_EQ(app.session.skin, "b_blue");
    // One entry for each livery in the same order, empty where there is no picture, so one index
    // serves both lists.
    EXPECT_EQ(list.previews,
              (std::vector<std::optional<std::string>>{
                  std::nullopt, game.path() + "/content/cars/vd_gt/skins/b_blue/preview.jpg", std::nullopt}));

    // The same car again reads no disk: a livery added since is not listed yet.
    game.write("content/cars/vd_gt/skins/0_new/x", "");
    refresh_chosen_car_liveries(app, game.path(), cars);
    EXPECT_EQ(list.liveries.size(), 3u);

    // A car without a skins folder: no liveries and no livery chosen; back to the first car, its first.
    app.chosen_car = 1;
    // The car's id is recorded even when its list is empty, so a bare car is not read from disk
    // again every frame.
    refresh_chosen_car_liveries(app, game.path(), cars);
    EXPECT_TRUE(list.liveries.empty());
    EXPECT_EQ(app.session.skin, "");
    EXPECT_EQ(list.car_id, "vd_bare");
    app.chosen_car = 0;
    // The id differs from the last one listed, so the folder is read again and the added livery
    // appears. The empty session livery matches none, which selects index 0, and "0_new" sorts
    // before "a_red".
    refresh_chosen_car_liveries(app, game.path(), cars);
    EXPECT_EQ(list.liveries.size(), 4u);
    EXPECT_EQ(list.index, 0u);
    EXPECT_EQ(app.session.skin, "0_new");
}

// ---- the palette ----

ac::Catalogue palette_catalogue() {
    // Five cars are of the brand Mazda, one more than the palette lists, and "Miata Cup" can be
    // found under it by brand alone.
    ac::Catalogue c;
    const auto car = [](std::string name, std::string brand) {
        ac::CarEntry e;
        e.name = std::move(name);
        e.brand = std::move(brand);
        return e;
    };
    c.cars = {car("Mazda MX-5", "Mazda"), car("Abarth 500", "Abarth"), car("Ferrari 458", "Ferrari"),
              car("Miata Cup", "Mazda"),  car("Mazda RX-7", "Mazda"),  car("Mazda 787B", "Mazda"),
              car("Mazda Extra", "Mazda")};
    const auto track = [](std::string name, std::string country) {
        ac::TrackEntry e;
        e.name = std::move(name);
        e.country = std::move(country);
        return e;
    };
    c.tracks = {track("Monza", "Italy"), track("Magione", "Italy"), track("Spa", "Belgium")};
    return c;
}

std::vector<std::string> labels(const std::vector<PaletteEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries)
        out.push_back(e.label);
    return out;
}

TEST(Palette, ListsWhatTheQueryNames) {
    const ac::Catalogue catalogue = palette_catalogue();
    struct Case {
        std::string query;
        bool with_catalogue;
        std::vector<std::string> expected;
    };
    // A blank query lists all the pages and nothing else. The padded capitals of "  ITALY " show
    // that spaces and case are ignored and that circuits match by country.
    const std::vector<Case> cases = {
        {"   ",
         true,
         {"Home", "Drive", "Garage", "Online", "Library", "Records", "Companions", "Shaders", "Settings"}},
        {"mazda", true, {"Mazda MX-5", "Miata Cup", "Mazda RX-7", "Mazda 787B"}},  // by brand too, at most 4
        {"  ITALY ", true, {"Monza", "Magione"}},
        {"e", false, {"Home", "Drive", "Garage"}},  // no catalogue yet: pages only, at most 3
        {"zzz", true, {}},
    };
    for (const Case& c : cases) {
        // A new index for each case, so none depends on what an earlier query left in it.
        PaletteIndex index;
        EXPECT_EQ(labels(palette_entries(c.query, c.with_catalogue ? &catalogue : nullptr, index)),
                  c.expected)
            << "'" << c.query << "'";
    }
    PaletteIndex index;
    const auto a = palette_entries("a", &catalogue, index);
    // Pages come first at 0 to 2, then cars at 3 to 6, then circuits at 7 to 9. All seven cars
    // contain an "a" but four are kept; the three circuits are all there are.
    EXPECT_EQ(a.size(), 3u + 4u + 3u);
    EXPECT_EQ(a[3].kind, PaletteKind::Car);
    EXPECT_EQ(a[7].kind, PaletteKind::Circuit);
    EXPECT_EQ(a[7].icon, kit::IconKind::Road);
    // Eleven rows of 44 points make 484, and the other 78 are the panel's fixed part.
    EXPECT_EQ(palette_rect({800, 600}, 11, 1).GetHeight(), 78 + 484);
}

class PaletteKeys : public kit::WidgetGui {
  protected:
    App app;
    void SetUp() override {
        kit::WidgetGui::SetUp();
        looks({"Terminal", false, Corners::Soft, Motion::Off});
        app.scan = std::make_shared<const ac::Catalogue>(palette_catalogue());
        app.command_palette.palette_open = true;
    }
    void draw() {
        frame([&] { draw_command_palette(app, {800, 600}); });
    }
    // Press and release fall in separate frames, so each call counts as one key stroke.
    void press(ImGuiKey k) {
        key(k, true);
        draw();
        key(k, false);
        draw();
    }
};

TEST_F(PaletteKeys, ArrowsStopAtTheEndsAndEnterOpensTheHighlightedCar) {
    app.command_palette.palette_query = "ferrari";
    draw();
    press(ImGuiKey_UpArrow);
    EXPECT_EQ(app.command_palette.palette_row, 0u);
    press(ImGuiKey_DownArrow);
    press(ImGuiKey_DownArrow);
    EXPECT_EQ(app.command_palette.palette_row, 0u) << "one row: the highlight stays";
    // Set beforehand to show that choosing a car leaves the chosen circuit alone.
    app.chosen_track = 2;
    press(ImGuiKey_Enter);
    EXPECT_FALSE(app.command_palette.palette_open);
    // The index is the car's place in the catalogue, not its row 0 in the filtered list.
    EXPECT_EQ(app.chosen_car, 2u);
    EXPECT_EQ(app.chosen_track, 2u);
    EXPECT_EQ(app.page, Page::Drive);
}

TEST_F(PaletteKeys, TypingGoesIntoTheFieldAndPutsTheHighlightBackOnTop) {
    draw();
    press(ImGuiKey_DownArrow);
    // Asserted first, since the later check for row 0 would prove nothing if the highlight had
    // never moved.
    ASSERT_EQ(app.command_palette.palette_row, 1u);
    for (char c : std::string_view("gar"))
        ImGui::GetIO().AddInputCharacter(static_cast<unsigned>(c));
    draw();
    draw();
    EXPECT_EQ(app.command_palette.palette_query, "gar");
    EXPECT_EQ(app.command_palette.palette_row, 0u);
}

TEST_F(PaletteKeys, EnterOnAnEmptyListDoesNothingAndEscapeCloses) {
    app.command_palette.palette_query = "zzz";
    draw();
    press(ImGuiKey_Enter);
    EXPECT_TRUE(app.command_palette.palette_open);
    press(ImGuiKey_Escape);
    EXPECT_FALSE(app.command_palette.palette_open);
    EXPECT_EQ(app.command_palette.palette_query, "zzz") << "kept until Ctrl K empties it";
}

TEST_F(PaletteKeys, AClickOnARowChoosesItAndAClickBesideThePanelCloses) {
    draw();
    // Nine rows, because the empty query lists the nine pages; a different count would give a
    // different panel.
    const ImRect panel = palette_rect({800, 600}, 9, 1);
    // Row 4 of the nine pages is LIBRARY.
    pointer(panel.Min.x + 100, panel.Min.y + 68 + 44 * 4 + 20);
    draw();
    button(true);
    draw();
    button(false);
    draw();
    EXPECT_EQ(app.page, Page::Library);
    EXPECT_FALSE(app.command_palette.palette_open);

    // Reopened for the second half, where the page must stay on Library because a click outside
    // only closes.
    app.command_palette.palette_open = true;
    pointer(10, 590);
    draw();
    button(true);
    draw();
    button(false);
    draw();
    EXPECT_FALSE(app.command_palette.palette_open);
    EXPECT_EQ(app.page, Page::Library);
}

TEST(TitleBar, TheTitleSlidesFrom16To6Points) {
    EXPECT_FLOAT_EQ(title_indent(0), 16);
    EXPECT_FLOAT_EQ(title_indent(1), 6);
    // 16 - 10 * 0.333 is 12.67, or 405.44 steps of 1/32, which rounds to 405.
    EXPECT_FLOAT_EQ(title_indent(0.333f), 12.65625f);  // 12.67 snapped to 1/32
}

class TitleReplay : public kit::WidgetGui {};

TEST_F(TitleReplay, APageSwitchReplaysTheTitleAndStayingDoesNot) {
    chrome::Gui gui{nullptr};
    bool pressed = false;
    // Draws the header, then reads how far the title's entrance has come. The read uses the same
    // id and text inside the same frame, so it follows the header's own animation.
    const auto title_alpha = [&](std::string_view title) {
        float e = 0;
        frame([&] {
            draw_page_header(gui, {240, 4, 780, 62}, title, pressed);
            e = motion::appear_for_text(ImGui::GetID("page-title"), title);
        });
        return e;
    };
    looks({"Terminal", false, Corners::Soft, Motion::Full});
    // Sixty frames let the first title's entrance finish, so the next "Home" must still read 1
    // while "Garage" starts again near 0.
    for (int i = 0; i < 60; ++i)
        title_alpha("Home");
    EXPECT_FLOAT_EQ(title_alpha("Home"), 1.0f);
    EXPECT_LT(title_alpha("Garage"), 0.2f);
}

}  // namespace
}  // namespace vd::app
