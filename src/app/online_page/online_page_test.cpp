/*
 * Draws the ONLINE page frame by frame in a test GUI, moves the pointer over it, and reads the
 * outcome from the App's state: the starred keys, the chosen server and the address view. The
 * fixture puts two servers in the list before the first draw. The layout test needs no GUI and
 * passes plain widths to the column and chip functions.
 */
#include "app/online_page/online_page.h"

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <string_view>

#include "app/app.h"
#include "app/online_page/server_list.h"
#include "support/widget_test_gui.h"

namespace vd::app {
namespace {

class OnlinePageGui : public kit::WidgetGui {
  protected:
    void SetUp() override {
        WidgetGui::SetUp();
        // Wide enough for the list and the server panel side by side.
        ImGui::GetIO().DisplaySize = {1280, 800};
        looks({"Terminal", false, Corners::Soft, Motion::Off});
        std::vector<ac::Listing> servers;
        for (auto [name, clients] : {std::pair{"busy", 5u}, std::pair{"quiet", 1u}}) {
            ac::Listing l;
            l.ip = std::string("10.0.0.") + std::to_string(clients);
            l.cport = 8081;
            l.name = name;
            l.clients = clients;
            l.maxclients = 10;
            ac::lower_case_copies(l);
            servers.push_back(l);
        }
        take_server_list(app.online, ac::list_servers(std::move(servers)));
        // An unset time counts as due, and taking the list does not set it.
        app.online.answered_at = now_;  // no fetch starts
    }

    void draw() {
        frame([&] { draw_online_page(app, "/games/ac", {}, {}, 1); });
    }

    // The first row's card, from where the list's scroll area starts.
    ImRect first_card() const {
        // Reads geometry that a finished frame leaves in ImGui, so the page must be drawn before
        // this is called.
        for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
            if (std::string_view(w->Name).find("online-rows") == std::string_view::npos) continue;
            const ImVec2 at = w->DC.CursorStartPos;
            return {at, {at.x + w->ContentRegionRect.GetWidth() - 8, at.y + 66}};
        }
        ADD_FAILURE() << "no list drawn";
        return {};
    }

    void click(ImVec2 at) {
        pointer(at.x, at.y);
        draw();
        // Press and release go into separate frames, as ImGui needs to see each change of the
        // button in a frame of its own.
        button(true);
        draw();
        button(false);
        draw();
        draw();
    }

    App app;
};

TEST_F(OnlinePageGui, TheStarAreaStarsAndTheRestOfTheCardChooses) {
    draw();
    draw();
    const ImRect card = first_card();
    click({card.Max.x - 24 + 5, card.GetCenter().y + 5});
    EXPECT_EQ(app.kept.starred_servers, (std::vector<std::string>{"10.0.0.5:8081"}));
    EXPECT_EQ(app.online.chosen, std::nullopt);

    app.online.by_address = true;
    app.online.chosen_car = "old";
    click({card.Min.x + 100, card.GetCenter().y});
    EXPECT_EQ(app.online.chosen, "10.0.0.5:8081");
    EXPECT_FALSE(app.online.by_address);
    EXPECT_EQ(app.kept.starred_servers, (std::vector<std::string>{"10.0.0.5:8081"}));
}

TEST(OnlineLayout, ThePanelFoldsAwayAndTheChipsWrapAsThePageNarrows) {
    // The page's width at 900, 1280 and 2560 points of window.
    EXPECT_EQ(online_columns(624), (OnlineColumns{false, 624, 624}));
    EXPECT_EQ(online_columns(1004), (OnlineColumns{true, 648, k_server_panel_width}));
    EXPECT_EQ(online_columns(2284).panel_width, k_server_panel_width);
    EXPECT_FALSE(online_columns(k_server_list_min_width + k_server_panel_width).side_by_side);

    const std::vector<float> chips = {100, 95, 150, 75};
    EXPECT_EQ(chip_rows(chips, 1000, 8), (std::vector<std::size_t>{0, 0, 0, 0}));
    // The first three take 100 + 8 + 95 + 8 + 150 = 361; the fourth would make 444. At 360 the
    // third no longer fits either.
    EXPECT_EQ(chip_rows(chips, 420, 8), (std::vector<std::size_t>{0, 0, 0, 1}));
    EXPECT_EQ(chip_rows(chips, 360, 8), (std::vector<std::size_t>{0, 0, 1, 1}));
    EXPECT_EQ(chip_rows(chips, 50, 8), (std::vector<std::size_t>{0, 1, 2, 3}));  // one a row at least
}

}  // namespace
}  // namespace vd::app
