// The port claim and the thread that answers later starts, over POSIX sockets.
#include "single/instance.hpp"

#include <arpa/inet.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <vector>

#include "base/log.hpp"
#include "base/thread_name.hpp"

namespace tarnwick::single {

namespace {

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

std::optional<Listener> bind_listener(std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    Listener l(fd);
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a = loopback(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return std::nullopt;
    if (::listen(fd, 128) != 0) return std::nullopt;
    return l;
}

// True when someone accepted the connection (whatever became of the write).
bool tell_running_instance(std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in a = loopback(port);
    int rc;
    do rc = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(fd);
        return false;
    }
    (void)::send(fd, "show\n", 5, MSG_NOSIGNAL);
    ::close(fd);
    return true;
}

// Enough for any number of starts at once; an idle crowd beyond it loses its
// oldest member rather than keep a new start waiting.
constexpr std::size_t k_most_open = 64;

void serve(Listener listener, Sender<ShowRequest> tx, std::function<void()> repaint,
           std::chrono::milliseconds read_limit) {
    name_this_thread("tarnwick-instance");
    using Clock = std::chrono::steady_clock;
    struct Open {
        int fd;
        Clock::time_point until;
    };
    // Connections are served side by side, each with its own read limit, so
    // idle ones never keep a later start waiting.
    std::vector<Open> open;
    std::vector<pollfd> polled;
    // One show request per connection, whatever it sent; false once the
    // receiver is gone.
    auto done = [&](std::size_t i) {
        ::close(open[i].fd);
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
        if (!tx.send(ShowRequest{})) return false;
        if (repaint) repaint();
        return true;
    };
    auto close_all = [&] {
        for (const auto& o : open) ::close(o.fd);
    };
    for (;;) {
        polled.assign(1, pollfd{listener.fd(), POLLIN, 0});
        auto wait = std::chrono::milliseconds(-1);
        const auto now = Clock::now();
        for (const auto& o : open) {
            polled.push_back(pollfd{o.fd, POLLIN, 0});
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(o.until - now) + std::chrono::milliseconds(1);
            if (left.count() < 0) left = std::chrono::milliseconds(0);
            if (wait.count() < 0 || left < wait) wait = left;
        }
        const int r = ::poll(polled.data(), polled.size(), static_cast<int>(wait.count()));
        if (r < 0 && errno != EINTR) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Later connections first, so that erasing keeps the indices above.
        const auto after = Clock::now();
        for (std::size_t i = open.size(); i-- > 0;) {
            const short got = r > 0 ? polled[i + 1].revents : 0;
            if (got == 0 && after < open[i].until) continue;
            if (got != 0) {
                char buf[16];
                (void)::recv(open[i].fd, buf, sizeof buf, MSG_DONTWAIT);  // content and outcome do not matter
            }
            if (!done(i)) return close_all();
        }
        if (r <= 0 || !(polled[0].revents & POLLIN)) continue;
        int conn = ::accept4(listener.fd(), nullptr, nullptr, SOCK_CLOEXEC);
        if (conn < 0) {
            // Skip it; a short pause keeps a lasting failure (no free file
            // descriptors) from spinning.
            if (errno != EINTR && errno != ECONNABORTED) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        if (open.size() >= k_most_open && !done(0)) {
            ::close(conn);
            return close_all();
        }
        open.push_back(Open{conn, Clock::now() + read_limit});
    }
}

}  // namespace

Listener& Listener::operator=(Listener&& o) noexcept {
    if (this != &o) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = o.fd_;
        o.fd_ = -1;
    }
    return *this;
}

Listener::~Listener() {
    if (fd_ >= 0) ::close(fd_);
}

std::uint16_t Instance::port() const {
    if (!listener) return 0;
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (::getsockname(listener->fd(), reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
    return ntohs(a.sin_port);
}

std::optional<Instance> claim(const Options& options) {
    if (auto l = bind_listener(options.port)) return Instance{std::move(*l), options.read_limit};
    if (tell_running_instance(options.port)) return std::nullopt;
    log::get("single")->warn("port {} is busy but unanswering; starting regardless", options.port);
    return Instance{std::nullopt, options.read_limit};
}

Receiver<ShowRequest> Instance::listen(std::function<void()> repaint) {
    auto [tx, rx] = make_channel<ShowRequest>();
    if (!listener) return std::move(rx);
    Listener l = std::move(*listener);
    listener.reset();
    try {
        std::thread(serve, std::move(l), std::move(tx), std::move(repaint), read_limit).detach();
    } catch (const std::system_error&) {
        std::fputs("spawn instance thread\n", stderr);
        std::abort();
    }
    return std::move(rx);
}

}  // namespace tarnwick::single
