#include "app/app.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <imgui.h>

#include "kit/looks.h"
#include "kit/theme.h"

namespace vd::app {

namespace {

// The runner's application object: the record and the two callbacks.
class Launcher final : public chrome::Application {
  public:
    explicit Launcher(App app) : app_(std::move(app)) {}
    void update(chrome::Gui& gui) override { app_update(app_, gui); }
    std::array<float, 4> clear_colour() const override { return app_clear_color(app_); }

  private:
    App app_;
};

}  // namespace

float clamp_zoom(float zoom) {
    if (std::isnan(zoom)) return 1.0f;
    return std::clamp(zoom, k_min_zoom, k_max_zoom);
}

std::array<float, 4> app_clear_color(const App&) {
    const kit::Colour c = kit::theme_colour(kit::Slot::background);
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f};
}

App new_app(const std::string&) {
    App app;
    app.started_at = std::chrono::steady_clock::now();
    return app;
}

App prepare_app(chrome::Gui& gui, StartupHandoff handoff) {
    kit::install_theme(Looks{});
    gui.set_zoom(clamp_zoom(1.0f));
    App app = new_app(handoff.data_folder);
    if (handoff.crash_note) {
        app.notice = Notice{
            "The launcher stopped unexpectedly last time \u2014 what happened is in " + *handoff.crash_note,
            0};
    }
    return app;
}

std::unique_ptr<chrome::Application> create_app(chrome::Gui& gui, StartupHandoff handoff) {
    return std::make_unique<Launcher>(prepare_app(gui, std::move(handoff)));
}

void app_update(App&, chrome::Gui&) {
    // The central panel: the pages draw into it. Until a page is drawn it shows the frame's background.
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->WorkPos);
    ImGui::SetNextWindowSize(viewport->WorkSize);
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                       ImGuiWindowFlags_NoBringToFrontOnFocus;
    ImGui::Begin("central", nullptr, flags);
    ImGui::End();
}

}  // namespace vd::app
