/*
 * Runs one background thread that pairs each accepted client socket with its own connection to the
 * target port on loopback and copies bytes between the two. The constructor opens the listening
 * socket before the thread starts, so clients may connect as soon as it returns. Other threads
 * steer the loop through atomic flags, and a byte written to a pipe wakes it from poll. The socket
 * pairs are local to the loop and need no lock.
 */
#include "support/fault_proxy.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <tuple>
#include <utility>

namespace tarnwick::test {

namespace {

int connect_to(std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends all of `n` bytes (blocking; the peers here are loopback sockets).
bool send_all(int fd, const char* data, ssize_t n) {
    while (n > 0) {
        // One send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed
        // peer into an error instead of a SIGPIPE that would end the test process.
        ssize_t w = ::send(fd, data, static_cast<size_t>(n), MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        data += w;
        n -= w;
    }
    return true;
}

}  // namespace

FaultProxy::FaultProxy(std::uint16_t target_port) : target_(target_port) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The port is still 0 here, so bind lets the kernel pick a free one and getsockname writes it
    // back into `a`. If a step fails, no thread starts and listening() is false.
    if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listen_fd_, 64) != 0 || ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0 ||
        ::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (listen_fd_ >= 0) ::close(listen_fd_);
        listen_fd_ = -1;
        return;
    }
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { run(); });
}

FaultProxy::~FaultProxy() {
    stopping_ = true;
    if (wake_[1] >= 0) (void)!::write(wake_[1], "x", 1);
    // Joined before the closes, as run() polls these descriptors until it sees the flag.
    if (thread_.joinable()) thread_.join();
    for (int fd : {listen_fd_, wake_[0], wake_[1]})
        if (fd >= 0) ::close(fd);
}

std::string FaultProxy::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

void FaultProxy::cut() {
    // cut_ goes first: otherwise the loop could drop everything, then accept a client with cut_
    // still false and keep it.
    cut_ = true;
    drop_now_ = true;
    (void)!::write(wake_[1], "x", 1);
}

void FaultProxy::mend() { cut_ = false; }

void FaultProxy::run() {
    std::vector<std::pair<int, int>> pairs;  // (client, service)
    auto drop_all = [&] {
        for (auto [c, s] : pairs) {
            ::close(c);
            ::close(s);
        }
        pairs.clear();
    };
    char buffer[64 * 1024];
    while (!stopping_) {
        if (drop_now_.exchange(false)) drop_all();
        std::vector<pollfd> fds{{listen_fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        for (auto [c, s] : pairs) {
            fds.push_back({c, POLLIN, 0});
            fds.push_back({s, POLLIN, 0});
        }
        if (::poll(fds.data(), fds.size(), 1000) < 0) continue;
        if (fds[1].revents) {
            char sink[64];
            while (::read(wake_[0], sink, sizeof sink) > 0) {
            }
        }
        const std::size_t polled = pairs.size();  // a pair accepted below has no entry in `fds` yet
        if (fds[0].revents & POLLIN) {
            int c = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) {
                int s = cut_ ? -1 : connect_to(target_);
                if (s < 0) ::close(c);
                else pairs.emplace_back(c, s);
            }
        }
        std::vector<std::size_t> ended;
        for (std::size_t i = 0; i < polled; ++i) {
            // Two fixed entries come first, so pair 1 has its client at fds[4] and its service at
            // fds[5].
            const auto& from_client = fds[2 + 2 * i];
            const auto& from_service = fds[3 + 2 * i];
            bool gone = false;
            for (auto [ready, from, to] : {std::tuple{from_client.revents, pairs[i].first, pairs[i].second},
                                           std::tuple{from_service.revents, pairs[i].second, pairs[i].first}}) {
                // Hang-ups and errors count as ready too: recv then reports the end and the pair
                // is marked gone.
                if (!ready || gone) continue;
                ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
                if (n <= 0 || !send_all(to, buffer, n)) gone = true;
            }
            if (gone) ended.push_back(i);
        }
        // From the back, so that earlier indices stay valid: with 1 and 3 ended, erasing 1 first
        // would move 3 to 2.
        for (auto it = ended.rbegin(); it != ended.rend(); ++it) {
            ::close(pairs[*it].first);
            ::close(pairs[*it].second);
            pairs.erase(pairs.begin() + static_cast<std::ptrdiff_t>(*it));
        }
    }
    drop_all();
}

}  // namespace tarnwick::test
