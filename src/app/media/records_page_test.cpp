/*
 * Checks the page in two ways. Tables of small records go through the pure functions and are
 * compared with a fixed set of cars and circuits; then the whole page is drawn frame by frame with
 * a simulated pointer. The frame tests write records.json to a temporary folder, point the App at
 * it and let the first draw load it, so the folder has to be set before any frame. Results are
 * read back from the App: its cached view, its page and its chosen car and circuit.
 */
#include "app/media/records_page.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "support/widget_test_gui.h"

#include "platform/fake/temp_folder.h"
#include "support/content_entries.h"

namespace vd::app {
namespace {

using family::TrackRecord;

// Most cases care only about the ids, so the time, date and source have defaults; the row texts
// test relies on these in its expected "1 May 2024" and "lapwise".
TrackRecord lap(std::string car, std::string track, std::string config, std::int32_t ms = 90000,
                std::string date = "2024-05-01", std::string source = "lapwise") {
    return {std::move(car), std::move(track), std::move(config), ms, "P", std::move(date), std::move(source)};
}

// Positions matter here, as the tests compare indices. The third entry repeats the first one's id
// with another name, so a lookup that took the last match would give 2 instead of 0.
const std::vector<ac::CarEntry> k_cars = {ac::test_car("ks_bmw_m3", "BMW M3 E30"),
                                          ac::test_car("abarth500", "Abarth 500"),
                                          ac::test_car("ks_bmw_m3", "Second of that id")};
// Endurance stands before tourist on purpose: an empty layout id for ks_nordschleife must give
// position 1, the circuit's first layout. Monza's own layout id is empty, so there the same
// request matches exactly.
const std::vector<ac::TrackEntry> k_tracks = {
    {"monza", "", "Monza", "Italy", 0, 0},
    {"ks_nordschleife", "endurance", "Nordschleife - Endurance", "Germany", 0, 0},
    {"ks_nordschleife", "tourist", "Nordschleife - Tourist", "Germany", 0, 0},
};

TEST(RecordsPage, TheCarPictureGivesWayInANarrowRow) {
    // The row's width at 900, 1280 and 2560 points of window.
    EXPECT_EQ(record_row_layout(616), (RecordRowLayout{false, 122}));
    EXPECT_EQ(record_row_layout(996), (RecordRowLayout{true, 226}));
    EXPECT_EQ(record_row_layout(2276), (RecordRowLayout{true, 226}));
    // With the car's picture gone the sum is 616 - 330 - 122 = 164. Keeping both pictures would
    // start the names at 226 and leave only 60.
    EXPECT_GE(616 - 330 - record_row_layout(616).text_left, 160);
}

TEST(RecordsPage, CountsLapsCircuitsAndCarsOverTheWholeList) {
    // Three layouts of one circuit still count as a single circuit, because the layout id takes no
    // part in the count.
    const std::vector<TrackRecord> one_car_two_layouts = {lap("a", "spa", "gp"), lap("a", "spa", "short"),
                                                          lap("a", "spa", "")};
    EXPECT_EQ(count_records(one_car_two_layouts), (RecordCounts{3, 1, 1}));
    // "spa" and "Spa" differ bytewise and count as two circuits, which makes three with monza.
    const std::vector<TrackRecord> mixed = {lap("a", "spa", ""), lap("b", "Spa", ""), lap("a", "monza", "")};
    EXPECT_EQ(count_records(mixed), (RecordCounts{3, 3, 2}));
    EXPECT_EQ(count_records({}), (RecordCounts{0, 0, 0}));
}

TEST(RecordsPage, SearchIsTrimmedLowerCasedAndFindsCarNames) {
    // The numbers beside the records are the positions that the expected lists below refer to.
    const std::vector<TrackRecord> records = {
        lap("ks_bmw_m3", "spa", ""),                   // 0
        lap("abarth500", "monza", ""),                 // 1
        lap("other", "ks_nordschleife", "endurance"),  // 2
        lap("uninstalled", "imola", ""),               // 3
    };
    struct Case {
        std::string_view search;
        std::vector<std::size_t> shown;
    } cases[] = {
        {"", {0, 1, 2, 3}}, {"   ", {0, 1, 2, 3}}, {" SPA ", {0}},
        {"MON", {1}},       {"e30", {0}},  // the car's name only
        {"second", {}},                    // only the first car of an id names it
        {"ENDUR", {2}},     {"abarth", {1}},       {"xyz", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filter_records(records, c.search, k_cars), c.shown) << '"' << c.search << '"';
    EXPECT_TRUE(filter_records(records, "e30", {}).empty());  // no catalogue: ids only
}

TEST(RecordsPage, RowTextsNameInstalledContentAndFallBackToIds) {
    // Minutes are not carried into hours, so 3600000 ms reads 60:00.000. A circuit that is not
    // installed has its id made readable ("gone_track" becomes "Gone track") while a missing car
    // keeps its id as it is. An empty source drops the separator too. In the last case the date
    // cannot be read as one and is shown as text, with its control character as a space.
    struct Case {
        TrackRecord record;
        BestLapRowTexts want;
    } cases[] = {
        {lap("ks_bmw_m3", "ks_nordschleife", "tourist", 61005, "2024-05-01", "lapwise"),
         {"Nordschleife - Tourist", "BMW M3 E30", "1:01.005", "1 May 2024  \u00b7  lapwise"}},
        {lap("gone_car", "gone_track", "night", 3600000, "2026-12-15T18:02:11", ""),
         {"Gone track \u00b7 night", "gone_car", "60:00.000", "yesterday 18:02"}},
        {lap("gone_car", "gone_track", "", 83456),
         {"Gone track", "gone_car", "1:23.456", "1 May 2024  \u00b7  lapwise"}},
        // an empty layout id falls back to the circuit's first layout
        {lap("abarth500", "ks_nordschleife", "", 1000),
         {"Nordschleife - Endurance", "Abarth 500", "0:01.000", "1 May 2024  \u00b7  lapwise"}},
        {lap("a\tb", "t\nu", "", 1000, "d\x01", "s\x7f"), {"T u", "a b", "0:01.000", "d   \u00b7  s "}},
    };
    // The clock is fixed at 9:00 on 16 December 2026, which is what makes the record of 15
    // December, 18:02:11, read "yesterday 18:02". A real clock would make the expected text go
    // stale.
    for (const auto& c : cases)
        EXPECT_EQ(best_lap_row_texts(c.record, k_cars, k_tracks, {2026, 12, 16, 9, 0}), c.want)
            << c.record.car_id;
}

TEST(RecordsPage, AgainChoosesWhatIsInstalledAndOpensDrive) {
    struct Case {
        std::string_view what;
        TrackRecord record;
        // The choice expected afterwards. 7 and 9 are the values set before the call and lie
        // outside the three-entry lists, so seeing them again proves that the choice was left
        // alone.
        std::optional<std::size_t> car, track;
    } cases[] = {
        {"both installed", lap("abarth500", "ks_nordschleife", "tourist"), 1, 2},
        {"the first car of an id", lap("ks_bmw_m3", "monza", ""), 0, 0},
        {"empty layout: the circuit's first", lap("abarth500", "ks_nordschleife", ""), 1, 1},
        {"car not installed", lap("gone", "monza", ""), 7, 0},
        {"layout not installed", lap("abarth500", "ks_nordschleife", "night"), 1, 9},
        {"neither", lap("gone", "gone", ""), 7, 9},
    };
    // Each case gets a new App, so a choice made by one case cannot pass for the result of the
    // next. A layout id that is given but not installed does not fall back to the circuit's first
    // layout, and the page turns to DRIVE even when nothing was found.
    for (const auto& c : cases) {
        App app;
        app.page = Page::Records;
        app.chosen_car = 7;
        app.chosen_track = 9;
        apply_again(app, c.record, k_cars, k_tracks);
        EXPECT_EQ(app.chosen_car, c.car) << c.what;
        EXPECT_EQ(app.chosen_track, c.track) << c.what;
        EXPECT_EQ(app.page, Page::Drive) << c.what;
    }
}

class RecordsPageFrame : public kit::WidgetGui {};

TEST_F(RecordsPageFrame, PressingAgainPlansTheLapAndOpensDrive) {
    platform::TempFolder data;
    // The abarth500 lap has the later date and is the first row, the one pressed below. The second
    // lap's car is in no catalogue but still counts as a car.
    data.write("records.json", R"([["abarth500","ks_nordschleife","tourist",61005,"P","2024-05-02","x"],)"
                               R"(["gone","monza","",70000,"P","2024-05-01","x"]])");
    App app;
    app.data_folder = data.path();
    auto catalogue = std::make_shared<ac::Catalogue>();
    catalogue->cars = k_cars;
    catalogue->tracks = k_tracks;
    app.scan = std::shared_ptr<const ac::Catalogue>(catalogue);
    app.page = Page::Records;

    const auto draw = [&] { draw_records_page(app); };
    frames(30, draw);  // the entrances end
    ASSERT_TRUE(app.records_page.cache);
    EXPECT_EQ(app.records_page.cache->view.counts, (RecordCounts{2, 2, 2}));

    // The first row's button: 16 from the list's right edge, 108 wide, in the middle of the 74-high card.
    const ImGuiWindow* rows = nullptr;
    // ImGui builds a child window's full name from its parent's name and an id, so the list is
    // found by a part of its name.
    for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
        if (std::string_view(w->Name).find("records-rows") != std::string_view::npos) rows = w;
    ASSERT_NE(rows, nullptr);
    const ImVec2 origin = rows->DC.CursorStartPos;
    const float width = rows->ContentRegionRect.GetWidth() - 8;
    // The button's centre: 54 is half of its 108 width and 37 half of the card's 74 height.
    pointer(origin.x + width - 16 - 54, origin.y + 37);
    // A frame with the pointer only resting there comes first, and must not count as a press.
    // Press and release then get a frame each, as a click needs both.
    frame(draw);
    EXPECT_EQ(app.page, Page::Records);
    button(true);
    frame(draw);
    button(false);
    frame(draw);
    EXPECT_EQ(app.page, Page::Drive);
    EXPECT_EQ(app.chosen_car, 1u);
    EXPECT_EQ(app.chosen_track, 2u);
}

TEST_F(RecordsPageFrame, RedoesTheListOnlyWhenTheSearchOrCatalogueChanges) {
    platform::TempFolder data;
    data.write("records.json", R"([["abarth500","monza","",61005,"P","2024-05-02","x"],)"
                               R"(["ks_bmw_m3","spa","",70000,"P","2024-05-01","x"]])");
    App app;
    app.data_folder = data.path();
    const auto draw = [&] { draw_records_page(app); };
    frame(draw);
    EXPECT_EQ(app.records_page.cache->view.shown, (std::vector<std::size_t>{0, 1}));
    // Position 0 is taken out by hand; if the next frame filtered again, it would come back.
    app.records_page.cache->view.shown = {1};  // marks the work: an unchanged frame keeps it
    frame(draw);
    EXPECT_EQ(app.records_page.cache->view.shown, (std::vector<std::size_t>{1}));
    app.records_page.search = "e30";
    frame(draw);
    EXPECT_TRUE(app.records_page.cache->view.shown.empty());  // no catalogue yet: ids only
    // The search stays "e30" here, so only the new catalogue can cause the list to be redone. It
    // supplies the name "BMW M3 E30", which brings back position 1.
    auto catalogue = std::make_shared<ac::Catalogue>();
    catalogue->cars = k_cars;
    app.scan = std::shared_ptr<const ac::Catalogue>(catalogue);
    frame(draw);
    EXPECT_EQ(app.records_page.cache->view.shown, (std::vector<std::size_t>{1}));
}

}  // namespace
}  // namespace vd::app
