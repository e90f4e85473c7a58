#include "net/wakeup.hpp"

#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace tarnwick::net {

namespace asio = boost::asio;

struct Wakeup::State {
    Strand strand;
    asio::steady_timer timer;
    bool permit = false;
    explicit State(Strand s) : strand(s), timer(s) {}
};

Wakeup::Wakeup(Strand strand) : state_(std::make_shared<State>(std::move(strand))) {}

void Wakeup::notify() const {
    asio::post(state_->strand, [s = state_] {
        s->permit = true;
        s->timer.cancel();
    });
}

bool Wakeup::take() const {
    bool had = state_->permit;
    state_->permit = false;
    return had;
}

asio::awaitable<void> Wakeup::wait() const {
    auto s = state_;
    while (!s->permit) {
        s->timer.expires_at(std::chrono::steady_clock::time_point::max());
        boost::system::error_code ec;
        co_await s->timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
        // Cancelled from outside (the losing side of a race): give up the wait.
        if ((co_await asio::this_coro::cancellation_state).cancelled() != asio::cancellation_type::none) co_return;
    }
    s->permit = false;
}

asio::awaitable<bool> Wakeup::wait_until(std::chrono::steady_clock::time_point deadline) const {
    auto s = state_;
    if (!s->permit) {
        if (std::chrono::steady_clock::now() >= deadline) co_return false;
        s->timer.expires_at(deadline);
        boost::system::error_code ec;
        co_await s->timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
        // Another waiter setting its own deadline cancels this wait: back to
        // the caller, who looks again. Waiting on here would cancel that
        // waiter in turn, and the two would spin until a deadline passed.
        if (!s->permit) co_return std::chrono::steady_clock::now() < deadline;
    }
    s->permit = false;
    co_return true;
}

const Strand& Wakeup::strand() const { return state_->strand; }

}  // namespace tarnwick::net
