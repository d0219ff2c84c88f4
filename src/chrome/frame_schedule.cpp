/*
 * Turns events and deadlines into frames, sleep times and moments to let memory go, with the
 * caller passing in the current time. Events raise a count of owed frames, while timed repaints
 * share one deadline; `begin_frame` uses up both and `sleep_for` reads them. The two watches keep
 * their own state and act once until new frames or new input re-arm them.
 */
#include "chrome/frame_schedule.h"

#include <algorithm>

namespace vd::chrome {

void FrameSchedule::input() {
    // The larger count, not a sum: five events before a frame still owe two.
    frames_owed_ = std::max(frames_owed_, 2);
    input_unseen_ = true;
}

void FrameSchedule::arrived() {
    frames_owed_ = std::max(frames_owed_, 1);
}

void FrameSchedule::repaint_at(Clock::time_point when) {
    if (resting_) return;
    if (!deadline_ || when < *deadline_) deadline_ = when;
}

void FrameSchedule::rest(bool resting) {
    resting_ = resting;
    if (resting) deadline_.reset();
}

bool FrameSchedule::begin_frame(Clock::time_point now) {
    // Tested before the owed count drops, so one frame can serve both an event and a due timer; a
    // later deadline survives.
    const bool timer_due = deadline_ && *deadline_ <= now;
    if (frames_owed_ == 0 && !timer_due) return false;
    if (frames_owed_ > 0) --frames_owed_;
    if (timer_due) deadline_.reset();
    if (input_unseen_) {
        last_input_ = now;
        input_unseen_ = false;
    }
    return true;
}

void FrameSchedule::after_frame(bool gui_has_queued_input) {
    if (gui_has_queued_input) frames_owed_ = std::max(frames_owed_, 1);
}

std::optional<FrameSchedule::Clock::duration> FrameSchedule::sleep_for(Clock::time_point now) const {
    if (frames_owed_ > 0) return Clock::duration::zero();
    if (!deadline_) return std::nullopt;
    return std::max(*deadline_ - now, Clock::duration::zero());
}

bool GiveBackWatch::take_due(Clock::time_point now, std::optional<Clock::duration> sleep) {
    // No sleep value means an open-ended pause, so it passes; 16 ms falls short of `k_pause`.
    if (!drawn_ || (sleep && *sleep < k_pause)) return false;
    if (last_ && now - *last_ < k_between) return false;
    gave_back(now);
    return true;
}

void GiveBackWatch::gave_back(Clock::time_point now) {
    drawn_ = false;
    last_ = now;
}

std::optional<RestWatch::Clock::time_point> RestWatch::wake_at(
    std::optional<Clock::time_point> last_input) const {
    if (!last_input || last_input == rested_after_) return std::nullopt;
    return *last_input + k_after;
}

bool RestWatch::take_due(Clock::time_point now, std::optional<Clock::time_point> last_input) {
    const auto due = wake_at(last_input);
    if (!due || now < *due) return false;
    // Keeps the input's time, not `now`, so `wake_at` stays empty until a different input time
    // comes in.
    rested_after_ = last_input;
    return true;
}

}  // namespace vd::chrome
