#pragma once

// When the window draws. It sleeps until something happens: input, a repaint asked for (now or at a
// time), or a timer running out. An idle window draws nothing.

#include <chrono>
#include <optional>

namespace vd::chrome {

class FrameSchedule {
  public:
    using Clock = std::chrono::steady_clock;

    // Input or a window event arrived. Two frames: one in which the GUI sees the event and one that
    // shows what it did about it (hover and press states settle one frame late).
    void input();
    // Something arrived that the window should show: one frame at once, resting or not.
    void arrived();
    // Draw once at `when` (or at once when that has passed). The earliest request wins. Ignored while
    // resting.
    void repaint_at(Clock::time_point when);
    // While resting (the game runs and the window is behind it), only input and arrivals draw: timed
    // repaints and what moves wait until the window is in front again.
    void rest(bool resting);

    // Whether a frame is due; when it is, takes what made it due so the next frame needs a new reason.
    bool begin_frame(Clock::time_point now);
    // The GUI still holds input it will only take in on a later frame.
    void after_frame(bool gui_has_queued_input);

    // How long the loop may sleep: none means until the next event; zero means do not sleep.
    std::optional<Clock::duration> sleep_for(Clock::time_point now) const;

    // The start of the first frame drawn after the latest input; none before any.
    std::optional<Clock::time_point> last_input() const { return last_input_; }

  private:
    int frames_owed_ = 0;
    std::optional<Clock::time_point> deadline_;
    bool resting_ = false;
    bool input_unseen_ = false;
    std::optional<Clock::time_point> last_input_;
};

}  // namespace vd::chrome
