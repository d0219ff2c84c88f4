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
    // Draw once at `when` (or at once when that has passed). The earliest request wins.
    void repaint_at(Clock::time_point when);

    // Whether a frame is due; when it is, takes what made it due so the next frame needs a new reason.
    bool begin_frame(Clock::time_point now);
    // The GUI still holds input it will only take in on a later frame.
    void after_frame(bool gui_has_queued_input);

    // How long the loop may sleep: none means until the next event; zero means do not sleep.
    std::optional<Clock::duration> sleep_for(Clock::time_point now) const;

  private:
    int frames_owed_ = 0;
    std::optional<Clock::time_point> deadline_;
};

}  // namespace vd::chrome
