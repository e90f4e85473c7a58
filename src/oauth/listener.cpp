#include "oauth/listener.hpp"

#include "base/log.hpp"
#include "oauth/request.hpp"
#include "base/thread_name.hpp"
#include "base/utf8.hpp"
#include "base/repaint.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

namespace tarnwick::oauth {
namespace {

using Clock = std::chrono::steady_clock;

std::string errno_text(int e) { return std::strerror(e); }

struct Fd {
    int fd = -1;
    explicit Fd(int f = -1) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& o) noexcept : fd(o.fd) { o.fd = -1; }
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// Waits until `fd` is readable or the deadline passes; false on time-out or error.
bool wait_readable(int fd, Clock::time_point deadline) {
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        int r = ::poll(&p, 1, static_cast<int>(left));
        if (r > 0) return true;
        if (r == 0) return false;
        if (errno != EINTR) return false;
    }
}

// The request line up to its line feed (or the end of the stream), or nothing
// when the time limit passes, the line grows past the cap or the read fails.
std::optional<std::string> read_line(int fd, const Options& o) {
    auto deadline = Clock::now() + o.read_limit;
    std::string line;
    char buf[8192];
    while (true) {
        if (!wait_readable(fd, deadline)) return std::nullopt;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return std::nullopt;
        }
        if (n == 0) return line;
        std::string_view got(buf, static_cast<std::size_t>(n));
        auto lf = got.find('\n');
        line.append(got.substr(0, lf == std::string_view::npos ? got.size() : lf + 1));
        if (line.size() > o.max_line) return std::nullopt;
        if (lf != std::string_view::npos) return line;
    }
}

void write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Closing with unread request headers would reset the connection and could
// lose the page in the browser, so the rest is read (briefly) first.
void finish(int fd) {
    ::shutdown(fd, SHUT_WR);
    auto deadline = Clock::now() + std::chrono::milliseconds(500);
    char buf[4096];
    std::size_t total = 0;
    while (total < 65536 && wait_readable(fd, deadline)) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        total += static_cast<std::size_t>(n);
    }
}

// One connection; the token when it carried a valid one.
std::optional<std::string> serve_one(int fd, const std::string& state, const Options& o) {
    auto line = read_line(fd, o);
    // A request line that is not UTF-8 is refused whole, never repaired.
    if (!line || !utf8::valid(*line)) return std::nullopt;
    Verdict v = judge_request_line(*line, state);
    if (!v.answer) return std::nullopt;
    write_all(fd, http_answer(v.token.has_value()));
    finish(fd);
    return v.token;
}

void serve(Fd listener, Sender<std::string> tx, std::string state, Options o, std::function<void()> repaint) {
    name_this_thread("tarnwick-oauth");
    auto deadline = Clock::now() + o.wait_limit;
    while (true) {
        // Looks up now and then whether anyone still waits for the token.
        if (tx.is_closed()) return;
        if (Clock::now() >= deadline) {
            // The waiting window learns of the end (its channel has no
            // sender left) in the frame this asks for.
            { Sender<std::string> gone = std::move(tx); }
            log::get("oauth")->info("browser sign-in: no answer in time");
            if (repaint) repaint();
            return;
        }
        if (!wait_readable(listener.fd, std::min(deadline, Clock::now() + std::chrono::milliseconds(100)))) continue;
        Fd conn(::accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC));
        if (conn.fd < 0) {
            if (errno == EBADF || errno == EINVAL || errno == ENOTSOCK) return;
            if (errno != EINTR && errno != ECONNABORTED)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));  // e.g. out of descriptors
            continue;
        }
        auto token = serve_one(conn.fd, state, o);
        if (!token) continue;
        // Logged first: once the token is out, the program may be ending.
        log::get("oauth")->info("browser sign-in: token received");
        if (tx.send(std::move(*token)) && repaint) repaint();
        return;
    }
}

}  // namespace

std::optional<std::string> make_state() {
    unsigned char raw[16];
    std::size_t got = 0;
    while (got < sizeof raw) {
        ssize_t n = ::getrandom(raw + got, sizeof raw - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        got += static_cast<std::size_t>(n);
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : raw) {
        out.push_back(hex[b >> 4]);
        out.push_back(hex[b & 15]);
    }
    return out;
}

StartResult start(std::function<void()> repaint, Options options) {
    Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.fd < 0) return {std::nullopt, errno_text(errno)};
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(fd.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0) return {std::nullopt, errno_text(errno)};
    if (::listen(fd.fd, 16) < 0) return {std::nullopt, errno_text(errno)};
    socklen_t len = sizeof addr;
    if (::getsockname(fd.fd, reinterpret_cast<sockaddr*>(&addr), &len) < 0) return {std::nullopt, errno_text(errno)};
    auto state = make_state();
    if (!state) return {std::nullopt, "the system's random source failed: " + errno_text(errno)};

    auto [tx, rx] = make_channel<std::string>();
    Wait wait{std::move(rx), ntohs(addr.sin_port), *state};
    try {
        std::thread(serve, std::move(fd), std::move(tx), *state, options, std::move(repaint)).detach();
    } catch (const std::system_error& e) {
        return {std::nullopt, e.what()};
    }
    return {std::move(wait), {}};
}

StartResult start() { return start([] { repaint::request(); }); }

}  // namespace tarnwick::oauth
