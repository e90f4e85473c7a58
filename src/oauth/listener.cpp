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
#include <vector>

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
    Fd& operator=(Fd&& o) noexcept {
        if (this != &o) {
            if (fd >= 0) ::close(fd);
            fd = o.fd;
            o.fd = -1;
        }
        return *this;
    }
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

// Enough for a browser's few connections; an idle crowd beyond it loses its
// oldest member rather than keep the browser's request waiting.
constexpr std::size_t k_most_open = 32;

// One connection being read: its request line so far, and until when it may
// take to send it. Once answered it is read out briefly (`answered`).
struct Conn {
    Fd fd;
    Clock::time_point until;
    std::string line;
    bool answered = false;
    std::size_t drained = 0;
};

enum class Step { Wait, Close, Token };

// Takes what `c` sent; a whole request line is judged and answered at once.
Step read_some(Conn& c, const std::string& state, const Options& o, std::optional<std::string>& token) {
    char buf[8192];
    ssize_t n = ::recv(c.fd.fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n < 0) return errno == EINTR || errno == EAGAIN ? Step::Wait : Step::Close;
    if (c.answered) {
        c.drained += static_cast<std::size_t>(std::max<ssize_t>(n, 0));
        return n == 0 || c.drained >= 65536 ? Step::Close : Step::Wait;
    }
    std::string_view got(buf, static_cast<std::size_t>(n));
    const auto lf = got.find('\n');
    c.line.append(got.substr(0, lf == std::string_view::npos ? got.size() : lf + 1));
    if (c.line.size() > o.max_line) return Step::Close;
    if (n != 0 && lf == std::string_view::npos) return Step::Wait;
    // A request line that is not UTF-8 is refused whole, never repaired.
    if (!utf8::valid(c.line)) return Step::Close;
    Verdict v = judge_request_line(c.line, state);
    if (!v.answer) return Step::Close;
    write_all(c.fd.fd, http_answer(v.token.has_value()));
    if (v.token) {
        token = std::move(v.token);
        finish(c.fd.fd);
        return Step::Token;
    }
    ::shutdown(c.fd.fd, SHUT_WR);
    c.answered = true;
    c.until = Clock::now() + std::chrono::milliseconds(500);
    return n == 0 ? Step::Close : Step::Wait;
}

// Connections are served side by side, each with its own read limit, so an
// idle one never holds up the browser's.
void serve(Fd listener, Sender<std::string> tx, std::string state, Options o, std::function<void()> repaint) {
    name_this_thread("tarnwick-oauth");
    const auto deadline = Clock::now() + o.wait_limit;
    std::vector<Conn> open;
    std::vector<pollfd> polled;
    while (true) {
        // Looks up now and then whether anyone still waits for the token.
        const auto now = Clock::now();
        if (tx.is_closed()) return;
        if (now >= deadline) {
            // The waiting window learns of the end (its channel has no
            // sender left) in the frame this asks for.
            { Sender<std::string> gone = std::move(tx); }
            log::get("oauth")->info("browser sign-in: no answer in time");
            if (repaint) repaint();
            return;
        }
        auto wake = std::min(deadline, now + std::chrono::milliseconds(100));
        polled.assign(1, pollfd{listener.fd, POLLIN, 0});
        for (const auto& c : open) {
            polled.push_back(pollfd{c.fd.fd, POLLIN, 0});
            wake = std::min(wake, c.until);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count();
        const int r = ::poll(polled.data(), polled.size(), static_cast<int>(std::max<long long>(left, 0) + 1));
        if (r < 0 && errno != EINTR) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto after = Clock::now();
        // Later connections first, so that erasing keeps the indices above.
        for (std::size_t i = open.size(); i-- > 0;) {
            const short got = r > 0 ? polled[i + 1].revents : 0;
            Step step = Step::Wait;
            std::optional<std::string> token;
            if (got != 0) step = read_some(open[i], state, o, token);
            else if (after >= open[i].until) step = Step::Close;  // dropped without an answer
            if (step == Step::Token) {
                // Logged first: once the token is out, the program may be ending.
                log::get("oauth")->info("browser sign-in: token received");
                if (tx.send(std::move(*token)) && repaint) repaint();
                return;
            }
            if (step == Step::Close) open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (r <= 0 || !(polled[0].revents & POLLIN)) continue;
        Fd conn(::accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC));
        if (conn.fd < 0) {
            if (errno == EBADF || errno == EINVAL || errno == ENOTSOCK) return;
            if (errno != EINTR && errno != ECONNABORTED)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));  // e.g. out of descriptors
            continue;
        }
        if (open.size() >= k_most_open) open.erase(open.begin());
        open.push_back(Conn{std::move(conn), Clock::now() + o.read_limit});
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
