// The loopback listener of the browser sign-in: binds 127.0.0.1 on a port the
// system picks, makes the random state value, and serves browser requests on
// the thread "tarnwick-oauth" until one carries a token with that state, the
// wait limit passes or the caller drops the receiver.
// Never opens the browser itself and never blocks its caller.
#pragma once
#include "base/channel.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tarnwick::oauth {

struct Options {
    std::chrono::milliseconds read_limit{10'000};  // per connection, for the request line
    std::size_t max_line = 8192;                   // longer request lines are dropped unanswered
    // The listener ends after this long without a token (its channel then
    // has no sender and the window is asked to repaint), or as soon as its
    // receiver is dropped: an open port is one other local users can answer.
    std::chrono::milliseconds wait_limit{180'000};
};

// A running listener as the caller keeps it: the token arrives at most once.
struct Wait {
    Receiver<std::string> tokens;
    std::uint16_t port = 0;
    std::string state;  // 32 lower-case hex digits, sent as the `state` parameter
};

struct StartResult {
    std::optional<Wait> wait;
    std::string error;  // the system's text when `wait` is absent
};

// `repaint` is called from the listener thread after the token is sent, or
// once the wait limit has passed.
StartResult start(std::function<void()> repaint, Options options = {});
StartResult start();  // repaints the window through repaint::request

// 32 lower-case hex digits from 16 bytes of the system's secure random
// source; nothing when the source fails.
std::optional<std::string> make_state();

}  // namespace tarnwick::oauth
