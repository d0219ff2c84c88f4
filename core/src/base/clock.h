#pragma once

// Time as the program sees it, passed in wherever time matters (delays, re-check intervals, rate limits,
// animations) so that tests can move it by hand instead of waiting.

#include <chrono>
#include <mutex>
#include <stop_token>

namespace vd {

class Clock {
  public:
    using Duration = std::chrono::steady_clock::duration;
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;
    // Monotonic: never goes back, unrelated to the wall clock.
    virtual TimePoint now() const = 0;
    virtual void sleep_for(Duration duration) = 0;
    // Sleeps like sleep_for, but a stop requested meanwhile ends the sleep at once. False when stopped.
    virtual bool sleep_for(Duration duration, std::stop_token stop) = 0;
};

// The machine's steady clock; lives for the whole program.
Clock& real_clock();

// A clock that moves only when told to. Sleeping moves it by the time asked, at once, so code that waits
// runs in no time under test. Safe to share between threads.
class ManualClock final : public Clock {
  public:
    explicit ManualClock(TimePoint start = TimePoint{} + std::chrono::hours(1)) : now_(start) {}

    TimePoint now() const override {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void sleep_for(Duration duration) override {
        advance(duration);
        std::lock_guard lock(mutex_);
        slept_ += duration;
    }
    bool sleep_for(Duration duration, std::stop_token stop) override {
        if (stop.stop_requested()) return false;
        sleep_for(duration);
        return true;
    }
    void advance(Duration duration) {
        std::lock_guard lock(mutex_);
        if (duration > Duration::zero()) now_ += duration;
    }
    // All the time spent in sleep_for so far.
    Duration slept() const {
        std::lock_guard lock(mutex_);
        return slept_;
    }

  private:
    mutable std::mutex mutex_;
    TimePoint now_;
    Duration slept_{};
};

}  // namespace vd
