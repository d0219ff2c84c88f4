#pragma once

// The launcher's frame in the real window under the X server, played as a player plays it: each step
// waits until a frame shows what it needs (a card come to rest), then clicks or types through the X server
// (x11_window.py); the last step waits for what the others did. A wait ends at a deadline only a hang
// reaches, and the window is closed then, so a frozen or deaf window fails its test instead of hanging it.

#include <gtest/gtest.h>
#include <imgui.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/app.h"
#include "chrome/window_runner.h"
#include "kit/fonts.h"
#include "kit/theme.h"
#include "splash/splash.h"

namespace vd::window_test {

using namespace std::chrono_literals;

inline const char* const k_title = "Velodeck played test";

// x11_window.py with `arguments`; true when it succeeded.
inline bool x11(const std::string& arguments) {
    const std::string command = "/usr/bin/python3 " X11_WINDOW_SCRIPT " " + arguments + " > /dev/null";
    return std::system(command.c_str()) == 0;
}

// x11_window.py with `arguments`: what it printed, when it succeeded.
inline std::optional<std::string> x11_output(const std::string& arguments) {
    const std::string command = "/usr/bin/python3 " X11_WINDOW_SCRIPT " " + arguments;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    if (pclose(pipe) != 0) return std::nullopt;
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

// What a frame shows a step, after the launcher drew it.
struct Frame {
    app::App& app;
    ImVec2 screen;  // points
    float pixels_per_point = 1.0f;
    double time = 0;  // the GUI clock
};

// A step looks at each frame until it is ready: then it answers an x11_window.py command without the
// window's title ("click 300 200", "keys Escape"), or an empty text to go on without one.
struct Step {
    std::string name;
    std::function<std::optional<std::string>(const Frame&)> when_ready;
};

// A left click at `at` (points from the window's top-left) once `ready` holds and has held for a second
// of the GUI clock, so that whatever came in with it (a card's entrance) has come to rest.
inline Step click_when(std::string name, std::function<bool(const app::App&)> ready,
                       std::function<ImVec2(const Frame&)> at) {
    auto since = std::make_shared<std::optional<double>>();
    return {std::move(name), [ready = std::move(ready), at = std::move(at), since](const Frame& f) {
                if (!ready(f.app)) {
                    since->reset();
                    return std::optional<std::string>();
                }
                if (!*since) *since = f.time;
                if (f.time - **since < 1.0) return std::optional<std::string>();
                const ImVec2 point = at(f);
                return std::optional<std::string>("click " +
                                                  std::to_string(int(point.x * f.pixels_per_point)) + " " +
                                                  std::to_string(int(point.y * f.pixels_per_point)));
            }};
}

// A left click on the topmost run of at least `length` pixels of `colour` ("00B4FF") in the window (a
// filled button), once `ready` holds and has held for a second of the GUI clock.
inline Step click_colour_when(std::string name, std::function<bool(const app::App&)> ready,
                              std::string colour, int length) {
    auto since = std::make_shared<std::optional<double>>();
    return {std::move(name), [ready = std::move(ready), colour, length, since](const Frame& f) {
                if (!ready(f.app)) {
                    since->reset();
                    return std::optional<std::string>();
                }
                if (!*since) *since = f.time;
                if (f.time - **since < 1.0) return std::optional<std::string>();
                return std::optional<std::string>("spot-click " + colour + " " + std::to_string(length));
            }};
}

// Waits until `seen` holds.
inline Step until(std::string name, std::function<bool(const app::App&)> seen) {
    return {std::move(name), [seen = std::move(seen)](const Frame& f) {
                return seen(f.app) ? std::optional<std::string>("") : std::nullopt;
            }};
}

// Where the steps got to: the name of the one that never became ready, if any.
struct Played {
    std::optional<std::string> stuck_at;
    bool x11_failed = false;
};

namespace detail {

// The steps, shared between the frames (which find a step ready) and the hand (which plays it).
struct Script {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Step> steps;
    std::size_t next = 0;
    std::optional<std::string> ready;  // the next step's command, once a frame found it ready
    bool window_gone = false;
};

class Launcher : public chrome::Application {
  public:
    Launcher(app::App& app, Script& script) : app_(app), script_(script) {}
    void update(chrome::Gui& gui) override {
        app::app_update(app_, gui);
        const Frame frame{app_, ImGui::GetIO().DisplaySize, gui.pixels_per_point(), ImGui::GetTime()};
        std::lock_guard held(script_.lock);
        if (script_.next >= script_.steps.size() || script_.ready) return;
        // Nothing is pressed through the splash: it covers the page, and a colour looked for may be its own.
        const std::chrono::duration<double> shown = std::chrono::steady_clock::now() - app_.started_at;
        if (shown.count() <= splash::k_splash_seconds) {
            if (gui.window()) gui.window()->request_repaint_after(100ms);
            return;
        }
        script_.ready = script_.steps[script_.next].when_ready(frame);
        if (script_.ready) {
            script_.changed.notify_all();
        } else if (gui.window()) {
            // Look again soon: what the step waits for may come without a frame of its own.
            gui.window()->request_repaint_after(100ms);
        }
    }
    std::array<float, 4> clear_colour() const override { return app::app_clear_color(app_); }
    bool hold_close() override { return false; }

  private:
    app::App& app_;
    Script& script_;
};

// Plays the steps in turn as they become ready, then closes the window; gives up on a step after a minute.
inline std::jthread hand(std::shared_ptr<chrome::WindowHandle> window, Script& script, Played& played) {
    return std::jthread([window = std::move(window), &script, &played] {
        const std::string title = std::string(" '") + k_title + "' ";
        if (!x11("wait" + title + "30")) played.x11_failed = true;
        std::unique_lock held(script.lock);
        while (!played.x11_failed && script.next < script.steps.size()) {
            window->request_repaint();
            if (!script.changed.wait_for(held, 60s, [&] { return script.ready || script.window_gone; }) ||
                !script.ready) {
                played.stuck_at = script.steps[script.next].name;
                break;
            }
            const std::string command = *script.ready;
            held.unlock();
            if (command.starts_with("spot-click ")) {
                // Where the colour is, then a click there.
                const auto spot = x11_output("spot" + title + command.substr(11));
                played.x11_failed = !spot || !x11("click" + title + *spot);
            } else if (!command.empty()) {
                const std::size_t verb = command.find(' ');
                played.x11_failed = !x11(command.substr(0, verb) + title + command.substr(verb + 1));
            }
            held.lock();
            script.ready.reset();
            ++script.next;
        }
        held.unlock();
        window->send(chrome::ViewportCommand::Close);
    });
}

}  // namespace detail

inline chrome::WindowOptions played_window() {
    chrome::WindowOptions options;
    options.title = k_title;
    options.width = 840;
    options.height = 640;
    options.transparent = false;
    return options;
}

// Runs the launcher's frame over `app` in the real window in the Terminal palette and plays the steps.
inline Played play(app::App& app, std::vector<Step> steps) {
    kit::install_theme({"Terminal"});
    detail::Script script;
    script.steps = std::move(steps);
    Played played;
    std::jthread hand;
    auto ran = chrome::run_window(played_window(), [&](chrome::Gui& gui) {
        kit::set_up_fonts(1.0f, {});
        gui.fonts_changed();
        app.window = gui.window();
        hand = detail::hand(gui.window(), script, played);
        return std::make_unique<detail::Launcher>(app, script);
    });
    {
        std::lock_guard held(script.lock);
        script.window_gone = true;
        script.changed.notify_all();
    }
    hand = {};
    EXPECT_TRUE(ran) << ran.error().text;
    return played;
}

}  // namespace vd::window_test
