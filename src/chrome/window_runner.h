#pragma once

// The native window: a GLFW window with an OpenGL 3 context and the GUI toolkit drawing into it.
// It draws frames only when something asks for one (see frame_schedule.h); everything else sleeps.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"

namespace vd::chrome {

// What the launcher may ask of the window from its own code (title bar buttons, the second-start knock).
enum class ViewportCommand : std::uint8_t { Close, Minimise, FillScreen, LeaveFullScreen, BringForward };

// The window as other threads see it. Shared: workers keep it to ask for a repaint after sending, the
// knock listener to bring the window forward. Every call is safe from any thread, and stays safe (doing
// nothing) after the window is gone.
class WindowHandle {
  public:
    using Clock = std::chrono::steady_clock;

    // Draw a frame as soon as possible.
    void request_repaint();
    // Draw a frame once `delay` has passed (the earliest pending request wins).
    void request_repaint_after(std::chrono::duration<double> delay);
    void send(ViewportCommand command);

    // The runner's side.
    struct Pending {
        bool repaint_now = false;                     // something arrived
        std::optional<Clock::time_point> repaint_at;  // a timer
        std::vector<ViewportCommand> commands;
    };
    Pending take_pending();
    // `wake` interrupts the runner's sleep; it is called with the handle's lock held, and never after
    // `detach`.
    void attach(std::function<void()> wake);
    void detach();

  private:
    void wake_locked();

    std::mutex lock_;
    std::function<void()> wake_;
    Pending pending_;
};

struct WindowOptions {
    std::string title = "Velodeck";
    std::string app_id = "velodeck";
    int width = 1120;  // points: the desktop's scale turns them into pixels
    int height = 780;
    int min_width = 900;
    int min_height = 640;
    bool maximised = false;
    bool transparent = true;
    bool decorated = false;
    // Rows top to bottom, red green blue alpha; empty for the system's default icon.
    std::shared_ptr<const std::vector<std::uint8_t>> icon;
    int icon_width = 0;
    int icon_height = 0;
    // When set, the number of frames drawn and when the first was shown (steady clock, nanoseconds) are
    // written here as the window closes: tests count the frames of an idle window, benchmarks time the
    // first frame.
    std::string frame_log;
    // Work that needs the GUI context but not the window (building the font atlas, drawing the icon). It
    // runs on a thread of its own while the window and its GL context are made, before the creator is
    // called; it must not touch the window. The icon is read once it is done.
    std::function<void()> prepare;
    // Close once the first frame is shown (for timing start-up).
    bool close_after_first_frame = false;
};

// What the application sees of the window during a frame, on the GUI thread.
class Gui {
  public:
    explicit Gui(std::shared_ptr<WindowHandle> window) : window_(std::move(window)) {}

    const std::shared_ptr<WindowHandle>& window() const { return window_; }

    // Interface scale: one point is `zoom` pixels (before the screen's own scale).
    float zoom() const { return zoom_; }
    void set_zoom(float zoom) { zoom_ = zoom; }
    // The desktop's scale where the window is (1.5 on a display set to 150 %), and the pixels a point
    // takes with the zoom.
    float desktop_scale() const { return desktop_scale_; }
    float pixels_per_point() const { return zoom_ * desktop_scale_; }

    // Paths dropped onto the window since they were last taken.
    std::vector<std::string> take_dropped_files() { return std::exchange(dropped_, {}); }

    // The font atlas was changed: the runner uploads it again before the next frame.
    void fonts_changed() { fonts_changed_ = true; }

    bool focused() const { return focused_; }
    bool maximised() const { return maximised_; }

    // While set and the window is not in front, it draws only for input and for what arrives: timers and
    // everything that moves wait until the player comes back to it (set while the game runs).
    void set_rest_in_background(bool rest) { rest_in_background_ = rest; }
    // When the player last touched the window (or it opened), on the GUI clock (seconds). The runner
    // notes it in each frame that follows input.
    double last_input_time() const { return last_input_time_; }
    void note_input_at(double gui_time) { last_input_time_ = gui_time; }

    // Moves the window by this many points once the frame is drawn (the title strip's drag).
    void move_window_by(float dx, float dy) {
        move_x_ += dx;
        move_y_ += dy;
    }
    // How many files are being dragged over the window, where the system says (0 where it cannot).
    int hovering_files() const { return hovering_files_; }

  private:
    friend class Runner;
    std::shared_ptr<WindowHandle> window_;
    float zoom_ = 1.0f;
    float desktop_scale_ = 1.0f;
    std::vector<std::string> dropped_;
    bool fonts_changed_ = false;
    bool focused_ = true;
    bool maximised_ = false;
    bool rest_in_background_ = false;
    double last_input_time_ = 0.0;
    float move_x_ = 0;
    float move_y_ = 0;
    int hovering_files_ = 0;
};

// The application object the runner drives. `update` runs once per frame between the toolkit's NewFrame
// and Render; `clear_colour` gives the colour the frame is cleared with before drawing.
class Application {
  public:
    virtual ~Application() = default;
    // Before each frame, outside it: the place for changes the toolkit forbids during a frame (rebuilding
    // the font atlas; call `gui.fonts_changed()` after one).
    virtual void before_frame(Gui&) {}
    virtual void update(Gui& gui) = 0;
    // In place of a frame while the window is minimised (nothing is drawn): what must go on without one.
    virtual void while_minimised(Gui&) {}
    virtual std::array<float, 4> clear_colour() const = 0;
    // Asked when the window is to close (its close box, the system's close keys, ViewportCommand::Close):
    // true keeps it open for work that must end first, and the application sends Close again once it may.
    virtual bool hold_close() { return false; }
    // Once the window has been left alone a while (no input), between frames: the place to let go of what
    // is kept only to make the next moments quick.
    virtual void at_rest(Gui&) {}
};

// Called once, after the GUI context exists and before the first frame, on a thread beside the one that
// makes the window (so it must not touch the window or GL); the window waits for it.
using AppCreator = std::move_only_function<std::unique_ptr<Application>(Gui&)>;

// Opens the window, runs it until it is closed, and tears everything down. Fails only when the window or
// its GL context cannot be made.
Result<void> run_window(const WindowOptions& options, AppCreator create);

}  // namespace vd::chrome
