// velodeck-kit-gallery: a window showing every painted mark and icon of the visual kit in each palette.
//   velodeck-kit-gallery [--zoom Z] [--corners square|soft|round] [--motion full|reduced|off]
//                        [--page marks|controls] [--once]
// --once closes the window after its first frame (the smoke test).
// scripts/kit-gallery runs it under Xvfb and takes a screenshot.

#include <imgui.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "chrome/window_runner.h"
#include "kit/fonts.h"
#include "kit/gallery.h"
#include "kit/kit_ii_gallery.h"
#include "kit/theme.h"

namespace {

class Gallery : public vd::chrome::Application {
  public:
    explicit Gallery(bool controls) : controls_(controls) {}
    void update(vd::chrome::Gui&) override {
        ImGui::SetNextWindowPos({0, 0});
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("gallery", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
        if (controls_) {
            vd::kit::draw_kit_ii_gallery();
        } else {
            vd::kit::draw_kit_gallery();
        }
        ImGui::End();
    }
    std::array<float, 4> clear_colour() const override { return {0, 0, 0, 1}; }

  private:
    bool controls_;
};

}  // namespace

int main(int argc, char** argv) {
    float zoom = 1.0f;
    vd::Looks looks;
    bool once = false;
    bool controls = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view flag = argv[i];
        const std::string_view value = i + 1 < argc ? argv[i + 1] : "";
        if (flag == "--once") {
            once = true;
            continue;
        }
        ++i;
        if (flag == "--page") controls = value == "controls";
        if (flag == "--zoom") zoom = std::strtof(std::string(value).c_str(), nullptr);
        if (flag == "--corners") {
            looks.corners = value == "square"  ? vd::Corners::Square
                            : value == "round" ? vd::Corners::Round
                                               : vd::Corners::Soft;
        }
        if (flag == "--motion") {
            looks.motion = value == "off"       ? vd::Motion::Off
                           : value == "reduced" ? vd::Motion::Reduced
                                                : vd::Motion::Full;
        }
    }
    if (!(zoom >= 0.5f && zoom <= 4.0f)) zoom = 1.0f;
    vd::chrome::WindowOptions options;
    options.title = "Velodeck kit gallery";
    options.app_id = "velodeck-kit-gallery";
    options.width = 1600;
    options.height = 1000;
    options.transparent = false;
    options.close_after_first_frame = once;
    auto done = vd::chrome::run_window(options, [&](vd::chrome::Gui& gui) {
        vd::kit::install_theme(looks);
        gui.set_zoom(zoom);
        vd::kit::set_up_fonts(zoom);
        gui.fonts_changed();
        return std::make_unique<Gallery>(controls);
    });
    if (!done) {
        std::fprintf(stderr, "velodeck-kit-gallery: %s\n", done.error().text.c_str());
        return 1;
    }
    return 0;
}
