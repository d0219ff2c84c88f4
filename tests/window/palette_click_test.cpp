// APPEARANCE's palettes in the smallest window: each one stands inside it, and a click through the X
// server, as a player clicks, chooses it.

#include <gtest/gtest.h>
#include <imgui.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "app/app.h"
#include "chrome/window_runner.h"
#include "kit/fonts.h"
#include "kit/palettes.h"
#include "kit/theme.h"

namespace vd {
namespace {

using namespace std::chrono_literals;

const char* const k_title = "Velodeck palette click test";

bool x11(const std::string& arguments) {
    const std::string command = "/usr/bin/python3 " X11_WINDOW_SCRIPT " " + arguments + " > /dev/null";
    return std::system(command.c_str()) == 0;
}

// Where the last palette card stood in the last frame drawn, for the thread that clicks: its middle.
struct CardSpot {
    std::atomic<bool> known = false;
    std::atomic<int> x = 0, y = 0;
    std::atomic<bool> inside = false;
};

class Launcher : public chrome::Application {
  public:
    Launcher(app::App& app, CardSpot& spot) : app_(app), spot_(spot) {}
    void update(chrome::Gui& gui) override {
        app::app_update(app_, gui);
        const ImRect card = app_.settings_page.appearance_layout.palette_cards.back();
        const ImVec2 window = ImGui::GetIO().DisplaySize;
        if (card.GetWidth() <= 0) return;
        spot_.inside = card.Min.x >= 0 && card.Min.y >= 0 && card.Max.x <= window.x && card.Max.y <= window.y;
        // The window's pixels are points times the desktop's scale (150 % in this test's X server).
        const ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
        spot_.x = static_cast<int>(card.GetCenter().x * scale.x);
        spot_.y = static_cast<int>(card.GetCenter().y * scale.y);
        spot_.known = true;
    }
    std::array<float, 4> clear_colour() const override { return {0, 0, 0, 1}; }

  private:
    app::App& app_;
    CardSpot& spot_;
};

TEST(PaletteClick, ContrastIsChosenByAClickAt900x640) {
    kit::install_theme({"Terminal"});
    app::App app;
    app.scan = std::make_shared<const ac::Catalogue>();
    app.kept.lobby = {"127.0.0.1:9"};  // the server list's request fails at once
    app.page = app::Page::Settings;
    app.settings_page.view = settings::SettingsView::Appearance;
    CardSpot spot;
    std::atomic<bool> clicked = false;
    std::jthread clicker;
    chrome::WindowOptions options;
    options.title = k_title;
    options.width = 900;
    options.height = 640;
    options.transparent = false;
    auto ran = chrome::run_window(options, [&](chrome::Gui& gui) {
        kit::set_up_fonts(1.0f, {});
        gui.fonts_changed();
        app.window = gui.window();
        clicker = std::jthread([window = gui.window(), &spot, &clicked] {
            const std::string title = std::string(" '") + k_title + "' ";
            if (x11("wait" + title + "20")) {
                std::this_thread::sleep_for(2500ms);  // the splash and the first frames
                for (int i = 0; i < 200 && !spot.known; ++i)
                    std::this_thread::sleep_for(100ms);
                if (spot.known && spot.inside)
                    clicked = x11("click" + title + std::to_string(spot.x) + " " + std::to_string(spot.y));
                std::this_thread::sleep_for(1000ms);
            }
            window->send(chrome::ViewportCommand::Close);
        });
        return std::make_unique<Launcher>(app, spot);
    });
    clicker = {};
    ASSERT_TRUE(ran) << ran.error().text;
    ASSERT_TRUE(spot.known) << "the palette cards were not drawn";
    EXPECT_TRUE(spot.inside) << "the last palette card is not inside the 900 x 640 window";
    ASSERT_TRUE(clicked);
    EXPECT_EQ(app.kept.palette, kit::palette_presets().back().name);
    if (app.online.fetch) (void)app.online.fetch->receive_for(std::chrono::seconds(60));
}

}  // namespace
}  // namespace vd
