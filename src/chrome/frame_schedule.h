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

// When the heaps' free memory goes back to the system: at a pause of the window (the next frame at least
// `k_pause` away, or none due) with frames drawn since the last time, and not more often than every
// `k_between`. What a page or a list lets go is freed into the heaps, which keep it; during a run of
// frames (a scroll, an animation) they are left alone, since handing memory back takes locks the frame
// may want and the frame would only take it again.
class GiveBackWatch {
  public:
    using Clock = FrameSchedule::Clock;
    static constexpr Clock::duration k_pause = std::chrono::milliseconds(50);
    static constexpr Clock::duration k_between = std::chrono::seconds(5);

    void drew() { drawn_ = true; }
    // Whether to give back now, with the loop about to sleep for `sleep` (none: until the next event);
    // when it is, the next time needs new frames.
    bool take_due(Clock::time_point now, std::optional<Clock::duration> sleep);
    // Memory was given back now for another reason (the window came to rest): counts as the last time.
    void gave_back(Clock::time_point now);

  private:
    bool drawn_ = false;
    std::optional<Clock::time_point> last_;
};

// When the window has come to rest: no input for `k_after`. What is kept only to make the next moments
// quick (pictures scrolled away, the hidden upload window) is let go then, once for each spell of input.
class RestWatch {
  public:
    using Clock = FrameSchedule::Clock;
    static constexpr Clock::duration k_after = std::chrono::seconds(30);

    // When the loop must wake for the rest to begin, though nothing else wakes it; none when the window
    // has had no input yet or is at rest already.
    std::optional<Clock::time_point> wake_at(std::optional<Clock::time_point> last_input) const;
    // Whether the window comes to rest now; when it does, the next time needs new input.
    bool take_due(Clock::time_point now, std::optional<Clock::time_point> last_input);

  private:
    std::optional<Clock::time_point> rested_after_;  // the input the last rest followed
};

}  // namespace vd::chrome
