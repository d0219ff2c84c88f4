#include "app/online_page/online_page.h"

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <string_view>

#include "app/app.h"
#include "app/online_page/server_list.h"
#include "kit/widget_test_gui.h"

namespace vd::app {
namespace {

class OnlinePageGui : public kit::WidgetGui {
  protected:
    void SetUp() override {
        WidgetGui::SetUp();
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
        app.online.answered_at = now_;  // no fetch starts
    }

    void draw() {
        frame([&] { draw_online_page(app, "/games/ac", {}, {}, 1); });
    }

    // The first row's card, from where the list's scroll area starts.
    ImRect first_card() const {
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

}  // namespace
}  // namespace vd::app
