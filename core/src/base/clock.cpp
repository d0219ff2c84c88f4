#include "base/clock.h"

#include <condition_variable>
#include <thread>

namespace vd {

namespace {
class SteadyClock final : public Clock {
  public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    void sleep_for(Duration duration) override {
        if (duration > Duration::zero()) std::this_thread::sleep_for(duration);
    }
    bool sleep_for(Duration duration, std::stop_token stop) override {
        // Nothing is ever notified but the stop: the wait ends on it or when the time is up.
        std::mutex lock;
        std::condition_variable_any never;
        std::unique_lock held(lock);
        never.wait_for(held, stop, duration, [] { return false; });
        return !stop.stop_requested();
    }
};
}  // namespace

Clock& real_clock() {
    // Never destroyed: workers that are not waited for may still sleep on it while the program exits.
    static Clock* clock = new SteadyClock;
    return *clock;
}

}  // namespace vd
