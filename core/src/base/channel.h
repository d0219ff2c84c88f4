#pragma once

// An unbounded channel from any number of senders to one receiver.
//
//   auto [tx, rx] = vd::channel<Progress>();
//
// A sender is copied into each producing thread; the channel closes when the last copy is gone. A send
// fails once the receiver is gone, so a worker whose result nobody wants anymore can stop. The receiver
// tells "nothing yet" from "closed, nothing more will come"; a default-made receiver is closed and empty,
// which is what a worker that could not start leaves behind.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace vd {

enum class NoMessage { Empty, Closed };

namespace detail {
template <class T>
struct ChannelState {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<T> queue;
    int senders = 0;
    bool receiver_gone = false;
};
}  // namespace detail

template <class T>
struct Channel;
template <class T>
Channel<T> channel();

template <class T>
class Sender {
  public:
    Sender() = default;
    Sender(const Sender& other) : state_(other.state_) { attach(); }
    Sender(Sender&& other) noexcept : state_(std::move(other.state_)) {}
    Sender& operator=(Sender other) noexcept {
        std::swap(state_, other.state_);
        return *this;
    }
    ~Sender() { detach(); }

    // False when the receiver is gone (or this sender was never connected); the value is dropped.
    bool send(T value) const {
        if (!state_) return false;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->receiver_gone) return false;
            state_->queue.push_back(std::move(value));
        }
        state_->arrived.notify_one();
        return true;
    }

    // As send, but at most `limit` (at least 1) messages wait for the receiver: the oldest are dropped. For
    // reports where only the recent ones matter and the receiver may not look for a long while.
    bool send_keeping_latest(T value, std::size_t limit) const {
        if (!state_) return false;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->receiver_gone) return false;
            state_->queue.push_back(std::move(value));
            while (state_->queue.size() > std::max<std::size_t>(limit, 1))
                state_->queue.pop_front();
        }
        state_->arrived.notify_one();
        return true;
    }

    // As send, but a message equal to the last one still waiting is not queued again: repeats coalesce,
    // changes are all kept.
    bool send_unless_repeat(T value) const {
        if (!state_) return false;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->receiver_gone) return false;
            if (!state_->queue.empty() && state_->queue.back() == value) return true;
            state_->queue.push_back(std::move(value));
        }
        state_->arrived.notify_one();
        return true;
    }

    bool receiver_alive() const {
        if (!state_) return false;
        std::lock_guard lock(state_->mutex);
        return !state_->receiver_gone;
    }

  private:
    template <class U>
    friend Channel<U> channel();
    explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) { attach(); }

    void attach() {
        if (!state_) return;
        std::lock_guard lock(state_->mutex);
        ++state_->senders;
    }
    void detach() {
        if (!state_) return;
        bool last;
        {
            std::lock_guard lock(state_->mutex);
            last = --state_->senders == 0;
        }
        if (last) state_->arrived.notify_all();
        state_.reset();
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
class Receiver {
  public:
    Receiver() = default;
    Receiver(Receiver&& other) noexcept = default;
    Receiver& operator=(Receiver&& other) noexcept {
        if (this != &other) {
            detach();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    ~Receiver() { detach(); }

    // Never blocks: a message, or why there is none.
    std::expected<T, NoMessage> try_receive() {
        if (!state_) return std::unexpected(NoMessage::Closed);
        std::lock_guard lock(state_->mutex);
        return take_locked();
    }

    // Waits for a message; nullopt once the channel is closed and drained.
    std::optional<T> receive() {
        if (!state_) return std::nullopt;
        std::unique_lock lock(state_->mutex);
        state_->arrived.wait(lock, [&] { return !state_->queue.empty() || state_->senders == 0; });
        auto got = take_locked();
        return got ? std::optional<T>(std::move(*got)) : std::nullopt;
    }

    // Waits at most `timeout`.
    template <class Rep, class Period>
    std::expected<T, NoMessage> receive_for(std::chrono::duration<Rep, Period> timeout) {
        if (!state_) return std::unexpected(NoMessage::Closed);
        std::unique_lock lock(state_->mutex);
        state_->arrived.wait_for(lock, timeout,
                                 [&] { return !state_->queue.empty() || state_->senders == 0; });
        return take_locked();
    }

  private:
    template <class U>
    friend Channel<U> channel();
    explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

    std::expected<T, NoMessage> take_locked() {
        if (!state_->queue.empty()) {
            T value = std::move(state_->queue.front());
            state_->queue.pop_front();
            return value;
        }
        return std::unexpected(state_->senders == 0 ? NoMessage::Closed : NoMessage::Empty);
    }

    void detach() {
        if (!state_) return;
        {
            std::lock_guard lock(state_->mutex);
            state_->receiver_gone = true;
            state_->queue.clear();
        }
        state_.reset();
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
struct Channel {
    Sender<T> sender;
    Receiver<T> receiver;
};

template <class T>
Channel<T> channel() {
    auto state = std::make_shared<detail::ChannelState<T>>();
    return Channel<T>{Sender<T>(state), Receiver<T>(state)};
}

}  // namespace vd
