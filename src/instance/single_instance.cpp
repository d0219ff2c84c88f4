/*
 * Decides at startup whether this process owns the loopback port, then serves that port from a
 * thread. When a claim's role is Listening, its socket is moved into KnockListener::start, whose
 * thread runs the accept loop until the destructor ends it. Two things are shared with that
 * thread: the callback, guarded by a mutex, and an atomic stop flag.
 */
#include "instance/single_instance.h"

#include "base/number.h"
#include "base/thread.h"

namespace vd::instance {

std::uint16_t knock_port(const platform::Os& os) {
    auto text = os.env("VELODECK_KNOCK_PORT");
    if (!text) return k_knock_port;
    // Text that does not parse or fit falls back to the default: "65536" is too large for 16 bits
    // and "0" names no fixed port, so both give 47311.
    auto value = parse_int<std::uint16_t>(*text);
    return value && *value != 0 ? *value : k_knock_port;
}

InstanceClaim knock_or_listen(std::uint16_t port) {
    if (auto listener = platform::listen_on_loopback(port)) {
        return InstanceClaim{InstanceRole::Listening, std::move(*listener)};
    }
    auto knock = platform::connect_to_loopback(port);
    if (!knock) return InstanceClaim{InstanceRole::Alone, {}};
    // Whether the knock got through or not, someone holds the port and answered: this copy steps aside.
    (void)platform::send_all(*knock, k_knock);
    return InstanceClaim{InstanceRole::Knocked, {}};
}

InstanceClaim claim_after_update(std::uint16_t port, Clock& clock) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (auto listener = platform::listen_on_loopback(port)) {
            return InstanceClaim{InstanceRole::Listening, std::move(*listener)};
        }
        clock.sleep_for(std::chrono::milliseconds(100));
    }
    return knock_or_listen(port);
}

void answer_knocks(const std::function<Result<platform::LoopbackSocket>()>& accept,
                   const std::function<void()>& on_knock, const std::atomic<bool>& stopping, Clock& clock) {
    while (!stopping.load()) {
        auto connection = accept();
        // Checked again because the destructor wakes a blocked accept; what that accept returns
        // must count neither as a knock nor as a failure to pause for.
        if (stopping.load()) return;
        if (!connection) {
            clock.sleep_for(k_accept_retry_pause);
            continue;
        }
        on_knock();
        // Closed unread when `connection` goes.
    }
}

KnockListener::KnockListener(platform::LoopbackSocket listener, std::function<void()> on_knock)
    : listener_(std::move(listener)), on_knock_(std::move(on_knock)) {}

Result<std::unique_ptr<KnockListener>> KnockListener::start(platform::LoopbackSocket listener,
                                                            std::function<void()> on_knock, Clock& clock) {
    // The object lives on the heap, so the raw pointer the thread holds stays valid when the
    // unique_ptr is moved to the caller.
    std::unique_ptr<KnockListener> self(new KnockListener(std::move(listener), std::move(on_knock)));
    KnockListener* raw = self.get();
    auto thread = start_named_thread("knocks", [raw, &clock] {
        answer_knocks([raw] { return platform::accept_connection(raw->listener_); },
                      [raw] { raw->knocked(); }, raw->stopping_, clock);
    });
    if (!thread) return std::unexpected(thread.error());
    self->thread_ = std::move(*thread);
    return self;
}

KnockListener::~KnockListener() {
    silence();
    // The flag is set before the accept is woken, so the loop sees it and returns; otherwise it
    // could go back to waiting and the join would hang.
    stopping_.store(true);
    if (listener_.is_open()) platform::stop_accepting(listener_);
    if (thread_.joinable()) thread_.join();
}

void KnockListener::silence() {
    std::lock_guard lock(callback_lock_);
    on_knock_ = nullptr;
}

void KnockListener::knocked() {
    // The lock is held while the callback runs, so the callback must not call silence() or destroy
    // the listener: the mutex is not recursive and the thread would wait for itself.
    std::lock_guard lock(callback_lock_);
    if (on_knock_) on_knock_();
}

}  // namespace vd::instance
