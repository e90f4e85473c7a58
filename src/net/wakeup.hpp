// Wakeup: a wake-up signal for one coroutine on a strand. notify() may be
// called from any thread and keeps at most one permit, so a signal sent
// while nobody waits ends the next wait at once. Pairs with Channel's waker:
// the waiter drains with try_recv, then waits; nothing sent in between is
// missed, because both the permit and the waiter live on the one strand.
#pragma once
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <chrono>
#include <memory>

namespace tarnwick::net {

using Strand = boost::asio::strand<boost::asio::any_io_executor>;

class Wakeup {
public:
    explicit Wakeup(Strand strand);

    // Any thread. Never blocks.
    void notify() const;
    // On the strand: until notified (the permit is taken), or until the
    // awaiting coroutine is cancelled (the permit is left).
    boost::asio::awaitable<void> wait() const;
    // On the strand: false when `deadline` passed; true when notified before
    // it, or woken early because another waiter shares this wakeup (the
    // caller looks at its condition again either way).
    boost::asio::awaitable<bool> wait_until(std::chrono::steady_clock::time_point deadline) const;
    // On the strand: takes a stored permit without waiting.
    bool take() const;

    const Strand& strand() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace tarnwick::net
