#include "base/clock.h"

#include <thread>

namespace vd {

namespace {
class SteadyClock final : public Clock {
  public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    void sleep_for(Duration duration) override {
        if (duration > Duration::zero()) std::this_thread::sleep_for(duration);
    }
};
}  // namespace

Clock& real_clock() {
    // Never destroyed: workers that are not waited for may still sleep on it while the program exits.
    static Clock* clock = new SteadyClock;
    return *clock;
}

}  // namespace vd
