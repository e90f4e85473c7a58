/*
 * Listens on a loopback port and serves scripted replies from a background thread. serve() accepts
 * connections, reads one request from each and records it, then follows one of two modes. With an
 * answer function it replies on the accepting thread, one connection after another; with a stream
 * function it gives each connection a thread that writes for itself. The mutex guards the recorded
 * requests, the held sockets and the stop flag, which the destructor sets before it joins the
 * threads.
 */
#include "support/raw_http_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tarnwick::test {
namespace {

// Reads one request: the head, then Content-Length bytes of body.
std::string read_request(int fd) {
    std::string data;
    char buf[4096];
    // The total size of head and body, unknown until the blank line after the head has arrived.
    size_t need = std::string::npos;
    while (true) {
        pollfd p{fd, POLLIN, 0};
        // Two seconds of silence end the read, and whatever has come so far is returned, possibly
        // an incomplete request.
        if (poll(&p, 1, 2000) <= 0) break;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        data.append(buf, static_cast<size_t>(n));
        auto head_end = data.find("\r\n\r\n");
        if (head_end == std::string::npos) continue;
        if (need == std::string::npos) {
            size_t len = 0;
            std::string lower = data.substr(0, head_end);
            for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            auto at = lower.find("content-length:");
            if (at != std::string::npos) len = std::stoul(lower.substr(at + 15));
            // A head of 100 bytes before the blank line with Content-Length 20 needs 100 + 4 + 20
            // = 124 bytes. Without that header the body counts as empty.
            need = head_end + 4 + len;
        }
        if (data.size() >= need) break;
    }
    return data;
}

}  // namespace

RawHttpServer::RawHttpServer(std::function<std::string(const std::string&)> answer) : answer_(std::move(answer)) {
    open_listener();
}

RawHttpServer::RawHttpServer(Stream stream) : stream_(std::move(stream)) { open_listener(); }

void RawHttpServer::open_listener() {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listen_fd_, 16);
    socklen_t len = sizeof addr;
    // The address was bound with port 0, so the kernel chose a free port; this reads back which
    // one.
    getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, because url() and serve() rely on the socket and port set above.
    thread_ = std::thread([this] { serve(); });
}

RawHttpServer::~RawHttpServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ::shutdown(listen_fd_, SHUT_RDWR);
    ::close(listen_fd_);
    thread_.join();
    // Joined after the accepting thread, which is the one that adds to streams_. A stream function
    // has to return for this to finish.
    for (auto& t : streams_) t.join();
    // No lock is needed here, since the threads that used this list have ended.
    for (int fd : open_fds_) ::close(fd);
}

std::string RawHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> RawHttpServer::requests() {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::string RawHttpServer::reply(int status, const std::string& body, const std::string& content_type) {
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: " + content_type +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

bool RawHttpServer::stopping() {
    std::lock_guard lock(mutex_);
    return stopping_;
}

bool RawHttpServer::send_all(int fd, std::string_view bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        pollfd p{fd, POLLOUT, 0};
        // Wakes every 100 ms while the peer takes no bytes, so a stalled reader cannot keep the
        // destructor waiting.
        if (poll(&p, 1, 100) <= 0) {
            if (stopping()) return false;
            continue;
        }
        // MSG_DONTWAIT takes only what fits now, where a blocking send of a large block would not
        // get back to the stop check. MSG_NOSIGNAL turns a closed peer into an error instead of a
        // SIGPIPE that ends the process.
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

void RawHttpServer::serve() {
    while (true) {
        pollfd p{listen_fd_, POLLIN, 0};
        // The 100 ms limit bounds how long a stop goes unnoticed while no one connects.
        int r = poll(&p, 1, 100);
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
        }
        if (r <= 0) continue;
        int fd = ::accept(listen_fd_, nullptr, nullptr);
        if (fd < 0) continue;
        if (stream_) {
            streams_.emplace_back([this, fd] {
                std::string request = read_request(fd);
                {
                    std::lock_guard lock(mutex_);
                    requests_.push_back(request);
                }
                stream_(fd, request);
                ::close(fd);
            });
            continue;
        }
        std::string request = read_request(fd);
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        // Called without the mutex, so an answer function may itself call requests().
        std::string out = answer_(request);
        if (out.empty()) {
            std::lock_guard lock(mutex_);
            open_fds_.push_back(fd);  // hold it open, answer nothing
            continue;
        }
        size_t sent = 0;
        while (sent < out.size()) {
            ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        ::close(fd);
    }
}

}  // namespace tarnwick::test
