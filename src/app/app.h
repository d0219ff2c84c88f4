#pragma once

// The launcher's one application record and its creation. The window runner owns it from the first
// frame to the last; only the GUI thread reads or changes it, inside the frame.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "chrome/window_runner.h"

namespace vd::app {

// The page the main frame shows; numbered in sidebar order.
enum class Page : std::uint8_t {
    Home,
    Drive,
    Garage,
    Online,
    Library,
    Records,
    Companions,
    Shaders,
    Settings
};

// The one notice line. `shown_at` is the GUI clock (seconds) when it was set.
struct Notice {
    std::string text;
    double shown_at = 0;
    bool operator==(const Notice&) const = default;
};

// What the entry function hands to the creator.
struct StartupHandoff {
    // Where the launcher's files are (found once by the entry function).
    std::string data_folder;
    // The previous run's crash note, already moved to its "seen" name.
    std::optional<std::string> crash_note;
};

struct App {
    Page page = Page::Home;
    Page previous_page = Page::Home;
    double page_changed_at = 0;
    std::chrono::steady_clock::time_point started_at = std::chrono::steady_clock::now();

    std::optional<Notice> notice;
};

inline constexpr float k_min_zoom = 0.75f;
inline constexpr float k_max_zoom = 1.6f;
// The settings' zoom as the window applies it (the settings keep what was stored).
float clamp_zoom(float zoom);

// The colour each frame is cleared with: the theme's background, opaque.
std::array<float, 4> app_clear_color(const App& app);

// Builds the record: the saved plan, the settings, the shared configuration, and the start-up workers.
// Never fails: whatever cannot be read takes its default.
App new_app(const std::string& data_folder);

// The runner's creator: sets the GUI's look and zoom, builds the record and puts the crash notice in.
std::unique_ptr<chrome::Application> create_app(chrome::Gui& gui, StartupHandoff handoff);
// The same without handing the record over, for checking it.
App prepare_app(chrome::Gui& gui, StartupHandoff handoff);

// One frame.
void app_update(App& app, chrome::Gui& gui);

}  // namespace vd::app
