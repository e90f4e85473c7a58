// One client per computer: the first start holds a loopback TCP port, a
// later start writes "show\n" to it and exits. The holder turns each
// connection into a show request for the frame loop. Never examines what a
// connection sends.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "base/channel.hpp"

namespace tarnwick::single {

inline constexpr std::uint16_t default_port = 47821;

struct Options {
    std::uint16_t port = default_port;  // 0 picks a free port (tests)
    // How long one connection may take to send its bytes; an idle peer
    // must not hold up the next start.
    std::chrono::milliseconds read_limit{2000};
};

struct ShowRequest {};

// A bound, listening socket; closed with the object.
class Listener {
public:
    explicit Listener(int fd) : fd_(fd) {}
    Listener(Listener&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    Listener& operator=(Listener&& o) noexcept;
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    ~Listener();
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

struct Instance {
    // Nothing when the port was busy and nobody answered on it.
    std::optional<Listener> listener;
    std::chrono::milliseconds read_limit{2000};

    // The port the listener is bound to; 0 without one.
    std::uint16_t port() const;

    // Takes the listener and starts the thread "tarnwick-instance", which
    // sends one ShowRequest per connection and then calls `repaint` (any
    // thread may call it). Without a listener the receiver never delivers.
    // The thread ends at the first connection after the receiver is gone.
    Receiver<ShowRequest> listen(std::function<void()> repaint);
};

// Holds the port, or tells the instance holding it to show itself. Nothing
// means another instance answered: the caller exits with status 0.
std::optional<Instance> claim(const Options& options = {});

}  // namespace tarnwick::single
