// The keyboard in the real window: keys typed through the X server, as a player types them, reach the
// launcher's frame with the toolkit's keyboard navigation on. The pointer rests inside the window.

#include <gtest/gtest.h>
#include <imgui.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/game_watch.h"
#include "chrome/window_runner.h"
#include "kit/button.h"
#include "kit/fonts.h"
#include "kit/theme.h"
#include "platform/fake/eventually.h"
#include "splash/splash.h"

namespace vd {
namespace {

using namespace std::chrono_literals;

const char* const k_title = "Velodeck keys test";

chrome::WindowOptions keys_window() {
    chrome::WindowOptions options;
    options.title = k_title;
    options.width = 900;
    options.height = 640;
    options.transparent = false;
    return options;
}

bool x11(const std::string& arguments) {
    const std::string command = "/usr/bin/python3 " X11_WINDOW_SCRIPT " " + arguments + " > /dev/null";
    return std::system(command.c_str()) == 0;
}

// What the typist waits on: the frames the window has drawn, and whether it takes input yet.
struct Frames {
    std::atomic<int> drawn{0};
    std::atomic<bool> ready{false};
};

// Once the window is up and ready, runs x11_window.py's commands on it in turn ("keys ctrl+k sil",
// "click 300 200"), each followed by frames enough for the toolkit to take every key (it takes a repeated
// key one frame at a time), and closes it. Each wait is on the window, however slow a busy machine makes
// it, and a frozen window fails after a minute instead of hanging.
std::jthread act_then_close(std::shared_ptr<chrome::WindowHandle> window, std::vector<std::string> commands,
                            const Frames& frames, std::atomic<bool>& done) {
    return std::jthread([window = std::move(window), commands = std::move(commands), &frames, &done] {
        const auto frames_after = [&](int count) {
            const int target = frames.drawn + count;
            return platform::eventually([&] {
                window->request_repaint();
                return frames.drawn >= target;
            });
        };
        const std::string title = std::string(" '") + k_title + "' ";
        done = x11("wait" + title + "60") && platform::eventually([&] { return frames.ready.load(); }) &&
               frames_after(3);
        for (const std::string& command : commands) {
            const std::size_t verb = command.find(' ');
            done =
                done && x11(command.substr(0, verb) + title + command.substr(verb + 1)) && frames_after(30);
        }
        window->send(chrome::ViewportCommand::Close);
    });
}

// The launcher's own frame over a catalogue made here.
// Input is taken once the splash has gone.
class Launcher : public chrome::Application {
  public:
    Launcher(app::App& app, Frames& frames) : app_(app), frames_(frames) {}
    void update(chrome::Gui& gui) override {
        app::app_update(app_, gui);
        const std::chrono::duration<double> shown = std::chrono::steady_clock::now() - app_.started_at;
        if (shown.count() > splash::k_splash_seconds) frames_.ready = true;
        ++frames_.drawn;
    }
    std::array<float, 4> clear_colour() const override { return {0, 0, 0, 1}; }

  private:
    app::App& app_;
    Frames& frames_;
};

void run_launcher(app::App& app, const std::string& keys) {
    kit::install_theme({"Terminal"});
    auto catalogue = std::make_shared<ac::Catalogue>();
    for (const char* name : {"Silverstone - National", "Silverstone GP", "Spa"}) {
        ac::TrackEntry track;
        track.id = name;
        track.name = name;
        catalogue->tracks.push_back(track);
    }
    app.scan = std::shared_ptr<const ac::Catalogue>(catalogue);
    app.kept.lobby = {"127.0.0.1:9"};  // the server list's request fails at once
    std::atomic<bool> typed = false;
    Frames frames;
    std::jthread typist;
    auto ran = chrome::run_window(keys_window(), [&](chrome::Gui& gui) {
        kit::set_up_fonts(1.0f, {});
        gui.fonts_changed();
        app.window = gui.window();
        typist = act_then_close(gui.window(), {"keys " + keys}, frames, typed);
        return std::make_unique<Launcher>(app, frames);
    });
    typist = {};
    ASSERT_TRUE(ran) << ran.error().text;
    ASSERT_TRUE(typed) << "the keys could not be typed";
    if (app.online.fetch) (void)app.online.fetch->receive_for(std::chrono::seconds(60));
}

TEST(Keys, ThePalettesArrowsMoveTheHighlightAndEnterOpensIt) {
    struct Case {
        std::string keys;
        std::size_t track;
    };
    for (const Case& c : {Case{"ctrl+k sil Down Return", 1}, Case{"ctrl+k sil Down Down Up Return", 0},
                          Case{"ctrl+k sil Down Down Down Return", 1}}) {
        app::App app;
        ASSERT_NO_FATAL_FAILURE(run_launcher(app, c.keys));
        EXPECT_FALSE(app.command_palette.palette_open) << c.keys;
        EXPECT_EQ(app.page, app::Page::Drive) << c.keys;
        EXPECT_EQ(app.chosen_track, c.track) << c.keys;
    }
}

TEST(Keys, EscapeClosesOnlyThePaletteOverTheAfterDriveCard) {
    app::App app;
    app.debrief.emplace();
    app.debrief->laps = 3;
    app.debrief->circuit_name = "Spa";
    ASSERT_NO_FATAL_FAILURE(run_launcher(app, "ctrl+k Escape"));
    EXPECT_FALSE(app.command_palette.palette_open);
    EXPECT_TRUE(app.debrief.has_value()) << "one Escape closed the card under the palette too";
}

// Two of the kit's buttons, and whether the last frame painted anything over the window (the focus mark).
struct Seen {
    kit::Response first;
    bool marked = false;
};

class TwoButtons : public chrome::Application {
  public:
    TwoButtons(Seen& seen, Frames& frames) : seen_(seen), frames_(frames) { frames_.ready = true; }
    void update(chrome::Gui&) override {
        ++frames_.drawn;
        ImGui::SetNextWindowPos({0, 0});
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("buttons", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
        ImGui::SetCursorScreenPos({20, 20});
        seen_.first = kit::secondary_button("First", 120, 34);
        kit::secondary_button("Second", 120, 34);
        seen_.marked = ImGui::GetForegroundDrawList()->VtxBuffer.Size > 0;
        ImGui::End();
    }
    std::array<float, 4> clear_colour() const override { return {0, 0, 0, 1}; }

  private:
    Seen& seen_;
    Frames& frames_;
};

TEST(Keys, TheKeyboardsFocusIsMarkedUntilThePointerIsUsedAndIsNeverHover) {
    struct Case {
        std::vector<std::string> commands;
        bool focus;
    };
    // Tab puts the focus on the first button; the pointer rests elsewhere in the window meanwhile. A click
    // beside the buttons hides the mark.
    for (const Case& c : {Case{{"keys Tab"}, true}, Case{{"keys Tab", "click 500 400"}, false}}) {
        kit::install_theme({"Terminal"});
        Seen seen;
        std::atomic<bool> done = false;
        Frames frames;
        std::jthread actor;
        auto ran = chrome::run_window(keys_window(), [&](chrome::Gui& gui) {
            kit::set_up_fonts(1.0f, {});
            gui.fonts_changed();
            actor = act_then_close(gui.window(), c.commands, frames, done);
            return std::make_unique<TwoButtons>(seen, frames);
        });
        actor = {};
        ASSERT_TRUE(ran) << ran.error().text;
        ASSERT_TRUE(done);
        EXPECT_EQ(seen.first.keyboard_focus, c.focus) << c.commands.back();
        EXPECT_EQ(seen.marked, c.focus) << c.commands.back();
        EXPECT_FALSE(seen.first.hovered) << "the keyboard's focus was taken for the pointer";
        EXPECT_FALSE(seen.first.clicked);
    }
}

}  // namespace
}  // namespace vd
