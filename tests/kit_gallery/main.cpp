// velodeck-kit-gallery: a window showing every painted mark and icon of the visual kit in each palette.
//   velodeck-kit-gallery [--zoom Z] [--corners square|soft|round] [--motion full|reduced|off]
//                        [--page marks|controls|scripts] [--once]
// The scripts page shows cards named in the scripts content comes in (mods come from all over the world),
// in each family and at each size.
// --once closes the window after its first frame (the smoke test).
// scripts/kit-gallery runs it under Xvfb and takes a screenshot.

#include <imgui.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "chrome/window_runner.h"
#include "kit/card.h"
#include "kit/fonts.h"
#include "kit/gallery.h"
#include "kit/kit_ii_gallery.h"
#include "kit/theme.h"
#include "kit/widget.h"

namespace {

// Cards named in Latin (with Romanian and Pinyin marks), Greek, Cyrillic (Ukrainian), Chinese, Japanese
// and Korean.
void draw_scripts_page() {
    using namespace vd::kit;
    static constexpr std::string_view k_names[] = {
        "Școala de șoferi · Lǎ Shān",
        "Οδηγός αγώνων",
        "Ґонка на трасі",
        "上海国际赛车场",
        "鈴鹿サーキット",
        "인제 스피디움",
    };
    static constexpr TextStyle k_styles[] = {{Family::Display, 28.0f},
                                             {Family::Proportional, 16.0f},
                                             {Family::Proportional, 13.0f},
                                             {Family::Monospace, 13.0f}};
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    for (std::size_t i = 0; i < std::size(k_names); ++i) {
        const float left = origin.x + 20.0f + static_cast<float>(i % 3) * 500.0f;
        const float top = origin.y + 20.0f + static_cast<float>(i / 3) * 200.0f;
        const ImRect card({left, top}, {left + 470.0f, top + 170.0f});
        paint_card_surface(painter, card, 0.0f);
        float y = top + 16.0f;
        for (const TextStyle& style : k_styles) {
            paint_text(painter, {left + 18.0f, y}, k_names[i], style, theme_colour(Slot::text));
            y += style.size * 1.45f;
        }
    }
}

class Gallery : public vd::chrome::Application {
  public:
    explicit Gallery(std::string_view page) : page_(page) {}
    void update(vd::chrome::Gui&) override {
        ImGui::SetNextWindowPos({0, 0});
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("gallery", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
        if (page_ == "controls") {
            vd::kit::draw_kit_ii_gallery();
        } else if (page_ == "scripts") {
            draw_scripts_page();
        } else {
            vd::kit::draw_kit_gallery();
        }
        ImGui::End();
    }
    std::array<float, 4> clear_colour() const override { return {0, 0, 0, 1}; }

  private:
    std::string page_;
};

}  // namespace

int main(int argc, char** argv) {
    float zoom = 1.0f;
    vd::Looks looks;
    bool once = false;
    std::string page = "marks";
    for (int i = 1; i < argc; ++i) {
        const std::string_view flag = argv[i];
        const std::string_view value = i + 1 < argc ? argv[i + 1] : "";
        if (flag == "--once") {
            once = true;
            continue;
        }
        ++i;
        if (flag == "--page") page = value;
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
        return std::make_unique<Gallery>(page);
    });
    if (!done) {
        std::fprintf(stderr, "velodeck-kit-gallery: %s\n", done.error().text.c_str());
        return 1;
    }
    return 0;
}
