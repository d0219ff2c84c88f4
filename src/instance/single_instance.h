#pragma once

// Only one launcher runs at a time. The first holds a listener on a loopback port; a second start finds
// the port taken, knocks on it and exits, and the first answers the knock by coming forward.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "base/clock.h"
#include "base/result.h"
#include "platform/platform.h"

namespace vd::instance {

inline constexpr std::uint16_t k_knock_port = 47311;
inline constexpr std::string_view k_knock = "come forward\n";

// The port to claim: 47311, or the one in VELODECK_KNOCK_PORT (1 to 65535) so that tests can run
// launchers side by side without touching a real one.
std::uint16_t knock_port(const platform::Os& os);

enum class InstanceRole : std::uint8_t { Listening = 0, Knocked = 1, Alone = 2 };

struct InstanceClaim {
    InstanceRole role = InstanceRole::Alone;
    platform::LoopbackSocket listener;  // open only when Listening
};

// Binds the port; when it is taken, knocks on it. Knocked: another launcher (or whatever holds the port
// and accepts) was told, and this one must exit. Alone: neither worked; run without a listener. Every
// socket failure is silent.
InstanceClaim knock_or_listen(std::uint16_t port);

// After an update the launcher that restarted us may still hold the port for a moment: up to 50 binds
// 100 ms apart, then as `knock_or_listen`.
InstanceClaim claim_after_update(std::uint16_t port, Clock& clock = real_clock());

// The "knocks" thread. Every connection is a knock, whatever it sends (nothing is read): `on_knock`
// runs for each (bring the window forward and ask for a frame), then the connection is closed.
class KnockListener {
  public:
    // Fails only when the thread cannot be started; the listener is then closed.
    static Result<std::unique_ptr<KnockListener>> start(platform::LoopbackSocket listener,
                                                        std::function<void()> on_knock,
                                                        Clock& clock = real_clock());
    // Stops the thread; `on_knock` is not called after the destructor begins.
    ~KnockListener();
    KnockListener(const KnockListener&) = delete;
    KnockListener& operator=(const KnockListener&) = delete;

    // From now on knocks are still taken but `on_knock` is never called again; waits for a call in
    // progress. For the window's teardown.
    void silence();

  private:
    KnockListener(platform::LoopbackSocket listener, std::function<void()> on_knock);
    void knocked();

    platform::LoopbackSocket listener_;
    std::mutex callback_lock_;  // shared by the knocks thread (calls) and the owner (silences)
    std::function<void()> on_knock_;
    std::atomic<bool> stopping_{false};
    std::jthread thread_;
};

inline constexpr Clock::Duration k_accept_retry_pause = std::chrono::milliseconds(100);

// The body of the knocks thread, apart for tests: takes connections until `stopping`. A failed accept
// waits a moment before the next, so an error that persists (no descriptors left) cannot spin a core.
void answer_knocks(const std::function<Result<platform::LoopbackSocket>()>& accept,
                   const std::function<void()>& on_knock, const std::atomic<bool>& stopping, Clock& clock);

}  // namespace vd::instance
