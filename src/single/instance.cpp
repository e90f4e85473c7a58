// The port claim and the thread that answers later starts, over POSIX sockets.
#include "single/instance.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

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

void serve(Listener listener, Sender<ShowRequest> tx, std::function<void()> repaint,
           std::chrono::milliseconds read_limit) {
    name_this_thread("tarnwick-instance");
    for (;;) {
        int conn = ::accept4(listener.fd(), nullptr, nullptr, SOCK_CLOEXEC);
        if (conn < 0) {
            // Skip it; a short pause keeps a lasting failure (no free file
            // descriptors) from spinning.
            if (errno != EINTR && errno != ECONNABORTED) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        timeval tv{};
        tv.tv_sec = read_limit.count() / 1000;
        tv.tv_usec = static_cast<suseconds_t>((read_limit.count() % 1000) * 1000);
        ::setsockopt(conn, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        char buf[16];
        (void)::recv(conn, buf, sizeof buf, 0);  // content and outcome do not matter
        if (!tx.send(ShowRequest{})) {
            ::close(conn);
            return;  // the listener closes with it
        }
        if (repaint) repaint();
        ::close(conn);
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
