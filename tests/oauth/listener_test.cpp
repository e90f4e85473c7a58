/*
 * Plays the browser against the sign-in listener over real loopback sockets. start opens a port
 * and hands back a Wait with the port, the expected state and the channel for the token; the tests
 * send request lines and read until the listener hangs up. Only a request with the right state
 * yields a token, and the listener then closes its port, which closes() notices by a refused
 * connection. The Wait keeps the listener going, so a test must hold on to it while it talks.
 */
#include "oauth/listener.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tarnwick::oauth {
namespace {

using namespace std::chrono_literals;

// Returns a descriptor that the caller must close, or -1 when the connection is refused.
int connect_to(std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Everything the listener sends until it closes; nothing when it stays silent
// and open for `limit`.
std::optional<std::string> read_until_closed(int fd, std::chrono::milliseconds limit = 5000ms) {
    std::string got;
    auto deadline = std::chrono::steady_clock::now() + limit;
    char buf[4096];
    while (true) {
        // The time left is worked out anew for each round, so data arriving in small pieces cannot
        // stretch the limit.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        // Zero means an orderly close. An error counts as closed too, since a peer that closes
        // with unread input may reset the connection. An empty string thus means "closed without
        // an answer", while nullopt means "still open".
        if (n <= 0) return got;
        got.append(buf, static_cast<std::size_t>(n));
    }
}

std::optional<std::string> talk(std::uint16_t port, const std::string& request) {
    int fd = connect_to(port);
    if (fd < 0) return std::nullopt;
    // The listener may already have hung up; without this flag the write could raise SIGPIPE and
    // end the test program.
    if (!request.empty()) ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    auto r = read_until_closed(fd);
    ::close(fd);
    return r;
}

// True once the listener has closed its port (its thread is done).
bool closes(std::uint16_t port) {
    // Each probe is a real connection that is dropped at once without sending anything, so the
    // listener must cope with those as well.
    for (int i = 0; i < 500; ++i) {
        int fd = connect_to(port);
        if (fd < 0) return true;
        ::close(fd);
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

TEST(OAuthListener, StateIsFreshHexFromTheSystem) {
    std::set<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        auto s = make_state();
        ASSERT_TRUE(s);
        // 32 hex digits stand for 16 bytes.
        ASSERT_EQ(s->size(), 32u);
        for (char c : *s) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << *s;
        seen.insert(*s);
    }
    EXPECT_EQ(seen.size(), 4u);
}

TEST(OAuthListener, ServesRequestsUntilOneCarriesTheRightState) {
    std::atomic<int> repaints = 0;
    // The short read limit lets the row that sends nothing finish quickly, and the line limit lies
    // below the 9000 characters of the over-long row.
    auto started = start([&] { ++repaints; }, Options{.read_limit = 200ms, .max_line = 8192});
    ASSERT_TRUE(started.wait) << started.error;
    Wait w = std::move(*started.wait);
    ASSERT_NE(w.port, 0);
    const std::string right = "GET /?token=tok%20en&state=" + w.state + " HTTP/1.1\r\nHost: x\r\n\r\n";

    struct Case {
        const char* what;
        std::string request;
        const char* heading;  // nullptr: closed without an answer
    };
    // The rows with bad bytes and with too long a line carry the right state, so only their form
    // can be the reason for the missing answer. All rows share one listener, so each also shows
    // that the row before did not end it.
    const Case cases[] = {
        {"wrong state", "GET /?token=abc&state=" + std::string(32, '0') + " HTTP/1.1\r\n\r\n", "Nothing to do here"},
        {"missing state", "GET /?token=abc HTTP/1.1\r\n\r\n", "Nothing to do here"},
        {"no question mark", "GET /favicon.ico HTTP/1.1\r\n\r\n", "Nothing to do here"},
        {"one word", "GET\r\n", nullptr},
        {"not UTF-8", "GET /?token=\xff&state=" + w.state + " HTTP/1.1\r\n", nullptr},
        {"over-long line", "GET /?token=abc&state=" + w.state + "&pad=" + std::string(9000, 'a') + " HTTP/1.1\r\n",
         nullptr},
        {"sends nothing", "", nullptr},
    };
    for (const auto& c : cases) {
        auto got = talk(w.port, c.request);
        ASSERT_TRUE(got) << c.what << ": the listener must close the connection";
        if (c.heading) {
            EXPECT_TRUE(got->starts_with("HTTP/1.1 200 OK\r\n")) << c.what;
            EXPECT_NE(got->find(c.heading), std::string::npos) << c.what;
        } else {
            EXPECT_EQ(*got, "") << c.what;
        }
        // The connection is already closed here, so a token wrongly taken from this request is
        // looked for without waiting.
        EXPECT_FALSE(w.tokens.try_recv()) << c.what;
    }
    EXPECT_EQ(repaints, 0);

    auto got = talk(w.port, right);
    ASSERT_TRUE(got);
    EXPECT_NE(got->find("Signed in"), std::string::npos);
    auto token = w.tokens.recv_for(5s);
    // The request held "tok%20en"; the token arrives decoded.
    EXPECT_EQ(token, "tok en");
    // The repaint is requested after the token is sent, so the receiver may wake first and has to
    // allow it a moment.
    for (int i = 0; i < 500 && repaints == 0; ++i) std::this_thread::sleep_for(10ms);  // asked right after the send
    EXPECT_EQ(repaints, 1);
    EXPECT_TRUE(closes(w.port)) << "the listener closes after its token";
}

TEST(OAuthListener, SilentConnectionDoesNotBlockTheNextOneForever) {
    auto started = start([] {}, Options{.read_limit = 300ms});
    ASSERT_TRUE(started.wait) << started.error;
    Wait w = std::move(*started.wait);
    // This connection never sends a line and stays open on this side, so only the 300 ms read
    // limit can end it.
    int silent = connect_to(w.port);
    ASSERT_GE(silent, 0);
    // Queued behind the silent one; served once the silent one is dropped.
    auto got = talk(w.port, "GET /?token=t&state=" + w.state + " HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(got);
    EXPECT_NE(got->find("Signed in"), std::string::npos);
    EXPECT_EQ(read_until_closed(silent), "") << "dropped without an answer";
    ::close(silent);
    EXPECT_EQ(w.tokens.recv_for(5s), "t");
    EXPECT_TRUE(closes(w.port));
}

// Idle connections with a long read limit each: the browser's request is
// answered at once, beside them, and they are dropped unanswered later.
TEST(OAuthListener, IdleConnectionsDoNotHoldUpTheBrowsersRequest) {
    // The limit is far above the 20 seconds granted to the browser below, so a listener that
    // served one connection after another would fail this test.
    auto started = start([] {}, Options{.read_limit = 60s});
    ASSERT_TRUE(started.wait) << started.error;
    Wait w = std::move(*started.wait);
    std::vector<int> idle;
    for (int i = 0; i < 3; ++i) {
        idle.push_back(connect_to(w.port));
        ASSERT_GE(idle.back(), 0);
    }
    // A request that comes in pieces is read whole, beside the idle ones.
    int browser = connect_to(w.port);
    ASSERT_GE(browser, 0);
    const std::string line = "GET /?token=t&state=" + w.state + " HTTP/1.1\r\n\r\n";
    ::send(browser, line.data(), 9, MSG_NOSIGNAL);
    // Only "GET /?tok" has been sent, the first nine bytes. No result means that the connection is
    // still open and silent, as it should be.
    EXPECT_FALSE(read_until_closed(browser, 100ms)) << "answered before its line was whole";
    ::send(browser, line.data() + 9, line.size() - 9, MSG_NOSIGNAL);
    auto got = read_until_closed(browser, 20s);
    ASSERT_TRUE(got) << "the browser's request waited behind the idle connections";
    EXPECT_NE(got->find("Signed in"), std::string::npos);
    ::close(browser);
    EXPECT_EQ(w.tokens.recv_for(5s), "t");
    // The port must close although the three idle connections are still held open on this side.
    EXPECT_TRUE(closes(w.port));
    for (int fd : idle) ::close(fd);
}

TEST(OAuthListener, ADroppedReceiverEndsTheListener) {
    auto started = start([] {}, Options{.read_limit = 300ms});
    ASSERT_TRUE(started.wait);
    std::uint16_t port = started.wait->port;
    // Destroys the Wait and with it the receiver, which is why the port was copied beforehand. No
    // request is sent, so the listener has to notice the loss by itself.
    started.wait.reset();
    EXPECT_TRUE(closes(port)) << "nobody waits for a token: the port must not stay open for others to answer";
}

TEST(OAuthListener, TheWaitEndsAfterItsLimit) {
    auto started = start([] {}, Options{.read_limit = 300ms, .wait_limit = 300ms});
    ASSERT_TRUE(started.wait);
    Wait w = std::move(*started.wait);
    // The probes made here send no request, so the end can only come from the wait limit; the
    // channel then stays empty.
    EXPECT_TRUE(closes(w.port));
    EXPECT_FALSE(w.tokens.recv_for(10ms));
}

}  // namespace
}  // namespace tarnwick::oauth
