// The real window under an X server: what the kit moves runs to its end without any input, and the
// keyboard reaches the focused widget as it does in the windowless widget tests.

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "chrome/window_runner.h"
#include "kit/controls.h"
#include "kit/fonts.h"
#include "kit/motion.h"
#include "kit/theme.h"

namespace vd::chrome {
namespace {

using namespace std::chrono_literals;

// Closes the window after `limit` whatever happens, so a frozen window fails its test instead of
// hanging it.
std::jthread close_after(std::shared_ptr<WindowHandle> window, std::chrono::seconds limit) {
    return std::jthread([window = std::move(window), limit](std::stop_token stop) {
        std::mutex lock;
        std::condition_variable_any never;
        std::unique_lock held(lock);
        if (!never.wait_for(held, stop, limit, [] { return false; }) && !stop.stop_requested())
            window->send(ViewportCommand::Close);
    });
}

void begin_window() {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("test", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
}

WindowOptions small_window() {
    WindowOptions options;
    options.title = "Velodeck runner test";
    options.width = 400;
    options.height = 300;
    options.min_width = 200;
    options.min_height = 150;
    options.transparent = false;
    return options;
}

// Runs the application `make` gives in the small window with the Terminal palette, its fonts baked where
// `fonts` asks for them; the window is closed after a minute whatever happens.
enum class Fonts { Toolkit, Baked };
template <class Make>
Result<void> run_small_window(Fonts fonts, Make make) {
    kit::install_theme({"Terminal"});
    std::jthread watchdog;
    return run_window(small_window(), [&](Gui& gui) {
        if (fonts == Fonts::Baked) {
            kit::set_up_fonts(1.0f, {});
            gui.fonts_changed();
        }
        watchdog = close_after(gui.window(), 60s);
        return make(gui);
    });
}

// What an application saw on its last frame; it outlives the application, which goes with the window.
struct Seen {
    float progress = 0.0f;
    int frames = 0;
    bool flag = false;
};

class Entrance : public Application {
  public:
    explicit Entrance(Seen& seen) : seen_(seen) {}
    void update(Gui& gui) override {
        begin_window();
        seen_.progress = motion::appear(ImGui::GetID("card"), 0.0f);
        ImGui::End();
        ++seen_.frames;
        if (seen_.progress >= 1.0f) gui.window()->send(ViewportCommand::Close);
    }
    std::array<float, 4> clear_colour() const override { return {0, 0, 0, 1}; }

  private:
    Seen& seen_;
};

TEST(WindowRunner, AnEntranceRunsToItsEndWithoutInput) {
    Seen seen;
    auto ran = run_small_window(Fonts::Toolkit, [&](Gui&) { return std::make_unique<Entrance>(seen); });
    ASSERT_TRUE(ran) << ran.error().text;
    EXPECT_EQ(seen.progress, 1.0f) << "after " << seen.frames << " frames";
}

// Once the switch is on screen, tabs to it (the window's only stop), then presses Space on it, one key
// event per frame.
class SpaceOnASwitch : public Application {
  public:
    explicit SpaceOnASwitch(Seen& seen) : seen_(seen) {}
    void before_frame(Gui&) override {
        ImGuiIO& io = ImGui::GetIO();
        if (step_ == 3 || step_ == 4) io.AddKeyEvent(ImGuiKey_Tab, step_ == 3);
        if (step_ == 7 || step_ == 8) io.AddKeyEvent(ImGuiKey_Space, step_ == 7);
    }
    void update(Gui& gui) override {
        begin_window();
        kit::toggle_switch("switch", seen_.flag);
        ImGui::End();
        ++seen_.frames;
        if (++step_ < 12) {
            gui.window()->request_repaint();
        } else {
            gui.window()->send(ViewportCommand::Close);
        }
    }
    std::array<float, 4> clear_colour() const override { return {0, 0, 0, 1}; }

  private:
    Seen& seen_;
    int step_ = 0;
};

TEST(WindowRunner, SpaceFlipsTheFocusedSwitch) {
    Seen seen;
    auto ran = run_small_window(Fonts::Baked, [&](Gui&) { return std::make_unique<SpaceOnASwitch>(seen); });
    ASSERT_TRUE(ran) << ran.error().text;
    EXPECT_TRUE(seen.flag);
}

// Records what the window is in points and pixels, then closes.
class Measure : public Application {
  public:
    explicit Measure(std::array<float, 5>& seen) : seen_(seen) {}
    void update(Gui& gui) override {
        const ImGuiIO& io = ImGui::GetIO();
        seen_ = {gui.desktop_scale(), io.DisplaySize.x, io.DisplaySize.y, io.DisplayFramebufferScale.x,
                 kit::font(kit::Family::Proportional, 16).font->FontSize};
        gui.window()->send(ViewportCommand::Close);
    }
    std::array<float, 4> clear_colour() const override { return {0, 0, 0, 1}; }

  private:
    std::array<float, 5>& seen_;
};

TEST(WindowRunner, SizesArePointsOnADesktopAt150Percent) {
    std::array<float, 5> seen{};
    auto ran = run_small_window(Fonts::Baked, [&](Gui&) { return std::make_unique<Measure>(seen); });
    ASSERT_TRUE(ran) << ran.error().text;
    const auto [scale, width, height, pixels_per_point, font_pixels] = seen;
    ASSERT_EQ(scale, 1.5f) << "the test runs on a desktop set to 144 dots per inch";
    EXPECT_EQ(width, 400.0f);  // points, in a window of 600 x 450 pixels
    EXPECT_EQ(height, 300.0f);
    EXPECT_EQ(pixels_per_point, 1.5f);
    EXPECT_EQ(font_pixels, 24.0f);  // 16 points baked at 1.5 pixels a point
}

// A character first met after the window is up bakes a new atlas beside, which goes up to the GPU away
// from the GUI thread (through the upload window, made while the window first waits): once the font has
// the character, the texture drawn from holds its glyph.
class NewCharacter : public Application {
  public:
    explicit NewCharacter(Seen& seen) : seen_(seen) {}
    void update(Gui& gui) override {
        begin_window();
        ImGui::End();
        if (++seen_.frames == 1) {
            gui.window()->request_repaint_after(300ms);
            return;
        }
        if (seen_.frames == 2) kit::bake_characters_of("\u0151");
        const ImFont* font = kit::font(kit::Family::Proportional, 16).font;
        if (const ImFontGlyph* glyph = font->FindGlyphNoFallback(0x151)) {
            seen_.flag = glyph_drawn(*font->ContainerAtlas, *glyph);
            gui.window()->send(ViewportCommand::Close);
        } else {
            gui.window()->request_repaint();
        }
    }
    std::array<float, 4> clear_colour() const override { return {0, 0, 0, 1}; }

  private:
    // Whether the glyph's cell in the atlas's texture, read back from the GPU, covers any pixel.
    static bool glyph_drawn(const ImFontAtlas& atlas, const ImFontGlyph& glyph) {
        const int width = atlas.TexWidth;
        const int height = atlas.TexHeight;
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::intptr_t>(atlas.TexID)));
        GLint format = 0;  // one coverage byte a pixel, or RGBA with colour emoji
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        const bool rgba = format == GL_RGBA || format == GL_RGBA8;
        std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * (rgba ? 4 : 1));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, rgba ? GL_RGBA : GL_RED, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
        for (int y = static_cast<int>(glyph.V0 * height); y < static_cast<int>(glyph.V1 * height); ++y) {
            for (int x = static_cast<int>(glyph.U0 * width); x < static_cast<int>(glyph.U1 * width); ++x) {
                const std::size_t at =
                    (static_cast<std::size_t>(y) * width + x) * (rgba ? 4 : 1) + (rgba ? 3 : 0);
                if (pixels[at] > 0) return true;
            }
        }
        return false;
    }

    Seen& seen_;
};

TEST(WindowRunner, AnAtlasBuiltLaterGoesUpWholeBeforeItIsDrawnFrom) {
    Seen seen;
    auto ran = run_small_window(Fonts::Baked, [&](Gui&) { return std::make_unique<NewCharacter>(seen); });
    ASSERT_TRUE(ran) << ran.error().text;
    EXPECT_GT(seen.frames, 2);
    EXPECT_TRUE(seen.flag);
}

// A close asked through the X server, as the window manager's close box does, is held while the
// application holds it: frames go on, and the window closes once the application lets it go.
class HoldsClose : public Application {
  public:
    explicit HoldsClose(Seen& seen, std::jthread& closer, bool& closed_by_x)
        : seen_(seen), closer_(closer), closed_by_x_(closed_by_x) {}
    void update(Gui& gui) override {
        begin_window();
        ImGui::End();
        ++seen_.frames;
        if (seen_.frames == 2) {
            closer_ = std::jthread([&closed = closed_by_x_] {
                const std::string command = "/usr/bin/python3 " X11_WINDOW_SCRIPT " close '" +
                                            std::string(small_window().title) + "' > /dev/null";
                closed = std::system(command.c_str()) == 0;
            });
        }
        if (asks_ > 0 && ++frames_held_ >= 5) {
            letting_go_ = true;
            gui.window()->send(ViewportCommand::Close);
        } else {
            gui.window()->request_repaint();
        }
    }
    bool hold_close() override {
        ++asks_;
        seen_.flag = letting_go_;
        return !letting_go_;
    }
    std::array<float, 4> clear_colour() const override { return {0, 0, 0, 1}; }

    int asks_ = 0;
    int frames_held_ = 0;

  private:
    Seen& seen_;
    std::jthread& closer_;
    bool& closed_by_x_;
    bool letting_go_ = false;
};

TEST(WindowRunner, AHeldCloseKeepsTheWindowOpenUntilTheApplicationLetsGo) {
    Seen seen;
    std::jthread closer;
    bool closed_by_x = false;
    auto ran = run_small_window(
        Fonts::Toolkit, [&](Gui&) { return std::make_unique<HoldsClose>(seen, closer, closed_by_x); });
    ASSERT_TRUE(ran) << ran.error().text;
    if (closer.joinable()) closer.join();
    EXPECT_TRUE(closed_by_x) << "the close was not sent through the X server";
    EXPECT_TRUE(seen.flag) << "the window closed only once the application let it go";
    EXPECT_GE(seen.frames, 7) << "frames went on while the close was held";
}

}  // namespace
}  // namespace vd::chrome
