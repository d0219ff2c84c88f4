#include "base/clock.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

#include "platform/host.h"

namespace vd {

namespace {
class SteadyClock final : public Clock {
  public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    void sleep_for(Duration duration) override {
        if (duration > Duration::zero()) std::this_thread::sleep_for(duration);
    }
    bool sleep_for(Duration duration, std::stop_token stop) override {
        if constexpr (platform::k_windows) return sleep_in_slices(duration, stop);
        // Nothing is notified but the stop, and the stop is noted under the lock the wait holds, so it is
        // never missed between the wait's look and its sleep.
        std::mutex lock;
        std::condition_variable woken;
        bool stopped = false;
        const std::stop_callback wake(stop, [&] {
            const std::lock_guard held(lock);
            stopped = true;
            woken.notify_all();
        });
        std::unique_lock held(lock);
        woken.wait_for(held, duration, [&] { return stopped; });
        return !stopped;
    }

  private:
    // The Windows build's thread library can hang a stop callback's removal that races its run (a stop
    // requested just as the sleep ends), so there the sleep looks at the stop every few milliseconds.
    static bool sleep_in_slices(Duration duration, const std::stop_token& stop) {
        constexpr Duration k_slice = std::chrono::milliseconds(20);
        const TimePoint end = std::chrono::steady_clock::now() + duration;
        while (!stop.stop_requested()) {
            const TimePoint now = std::chrono::steady_clock::now();
            if (now >= end) return true;
            std::this_thread::sleep_for(std::min<Duration>(k_slice, end - now));
        }
        return false;
    }
};
}  // namespace

Clock& real_clock() {
    // Never destroyed: workers that are not waited for may still sleep on it while the program exits.
    static Clock* clock = new SteadyClock;
    return *clock;
}

}  // namespace vd
