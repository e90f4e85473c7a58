/*
 * Checks how WebSocket URLs are split, then drives the transport over loopback TCP against
 * listeners the tests own. The servers use blocking calls on their own thread, while run_coro runs
 * the client's coroutine on the test's thread until nothing is left to do. Results travel out of
 * the coroutine through captured locals, which are checked after run_coro has returned. Failed
 * connects are told apart by the text left in the error argument.
 */
#include "net/ws_transport.hpp"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <thread>

namespace tarnwick::net {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

TEST(WsUrl, ParsesWhatTheConnectionNeeds) {
    struct Case {
        const char* url;
        bool ok, tls;
        const char *host, *port, *target;
    };
    // A left-out port follows the scheme, 80 or 443, and a target without a path gains a slash, so
    // "?x=1" becomes "/?x=1". IPv6 brackets are dropped from the host, and percent escapes stay as
    // written. Refused are another scheme, an empty host, user info and a port with a letter in
    // it.
    const Case cases[] = {
        {"ws://127.0.0.1:8080/ws?token=abc", true, false, "127.0.0.1", "8080", "/ws?token=abc"},
        {"wss://chat.example.org/ws?token=a%20b", true, true, "chat.example.org", "443", "/ws?token=a%20b"},
        {"ws://host", true, false, "host", "80", "/"},
        {"ws://host?x=1", true, false, "host", "80", "/?x=1"},
        {"wss://[::1]:9443/ws", true, true, "::1", "9443", "/ws"},
        {"http://host/ws", false, false, "", "", ""},
        {"ws://", false, false, "", "", ""},
        {"ws://user@host/", false, false, "", "", ""},
        {"ws://host:80x/", false, false, "", "", ""},
    };
    for (const auto& c : cases) {
        auto u = parse_ws_url(c.url);
        // The assertion stops the test on a wrong verdict, so the code below never reads an empty
        // result; rows that are rightly refused have no parts to compare.
        ASSERT_EQ(u.has_value(), c.ok) << c.url;
        if (!u) continue;
        EXPECT_EQ(u->tls, c.tls) << c.url;
        EXPECT_EQ(u->host, c.host) << c.url;
        EXPECT_EQ(u->port, c.port) << c.url;
        EXPECT_EQ(u->target, c.target) << c.url;
    }
}

// One connection at a time: echoes text, answers "ping-me" with a ping
// frame, "close-me" with a Close frame. Records the handshake's request.
struct EchoServer {
    // Declared before the acceptor, which is built from it; members are initialised in this order.
    asio::io_context io;
    // Port 0 lets the system choose a free port, which url() reads back. The socket already
    // listens once this member is built, so a client may connect before the thread reaches accept.
    tcp::acceptor acceptor{io, {asio::ip::make_address("127.0.0.1"), 0}};
    std::thread thread;
    std::string request_seen;

    EchoServer() {
        thread = std::thread([this] {
            tcp::socket sock(io);
            // Calls that take an error code report failure here instead of throwing; an exception
            // leaving the thread function would end the whole process.
            beast::error_code ec;
            acceptor.accept(sock, ec);
            if (ec) return;
            beast::websocket::stream<tcp::socket> ws(std::move(sock));
            beast::http::request<beast::http::string_body> req;
            beast::flat_buffer buf;
            // The upgrade request is read by hand so that a copy can be kept; accept then answers
            // from the parsed request instead of reading the socket again. The copy is stored
            // before the answer goes out, so it is complete once the client's connect succeeds.
            beast::http::read(ws.next_layer(), buf, req, ec);
            std::ostringstream os;
            os << req;
            request_seen = os.str();
            ws.accept(req, ec);
            while (!ec) {
                beast::flat_buffer b;
                ws.read(b, ec);
                if (ec) break;
                auto text = beast::buffers_to_string(b.data());
                // A ping or a close takes the place of the echo. After a close, the next read
                // fails and ends the loop.
                if (text == "ping-me") ws.ping({}, ec);
                else if (text == "close-me") ws.close(beast::websocket::close_code::normal, ec);
                else ws.write(b.data(), ec);
            }
        });
    }
    ~EchoServer() {
        beast::error_code ec;
        acceptor.close(ec);
        // A std::thread that is destroyed while joinable terminates the process. The join lasts
        // until the read loop ends, so the client's connection has to be over by then.
        thread.join();
    }
    std::string url() const { return "ws://127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()) + "/ws?token=t1"; }
};

template <typename F>
void run_coro(F f) {
    // The coroutine refers to the captures stored in f, so f must outlive it; it does, because
    // run() returns only when the work is finished. An exception leaving the coroutine is dropped
    // by detached, so callers must check their results afterwards.
    asio::io_context io;
    asio::co_spawn(io, f(asio::make_strand(io.get_executor())), asio::detached);
    io.run();
}

TEST(WsTransport, EchoPingAndCloseByServer) {
    EchoServer server;
    std::vector<std::string> seen;
    // ASSERT macros contain a plain return, which a coroutine does not allow, so failures are
    // recorded as text in the list and found by the checks below.
    run_coro([&](WsTransport::Executor ex) -> asio::awaitable<void> {
        std::string error;
        auto ws = co_await WsTransport::connect(ex, server.url(), std::chrono::seconds(5), error);
        if (!ws) {
            seen.push_back("connect failed: " + error);
            co_return;
        }
        auto w = co_await ws->write_text(R"({"type":"Ping"})");
        if (w) seen.push_back("write failed: " + *w);
        auto r = co_await ws->read();
        if (auto* t = std::get_if<WsText>(&r)) seen.push_back(t->text);
        int controls = 0;
        ws->on_control([&] { ++controls; });
        co_await ws->write_text("ping-me");
        // The server handles messages in order, so its ping is sent before this echo. The read
        // that returns "after" has therefore passed the ping, and the counter stands at 1.
        co_await ws->write_text("after");
        r = co_await ws->read();  // the ping is answered inside this read
        if (auto* t = std::get_if<WsText>(&r)) seen.push_back(t->text + " " + std::to_string(controls));
        co_await ws->write_text("close-me");
        r = co_await ws->read();
        if (auto* e = std::get_if<WsEnded>(&r)) seen.push_back(e->reason);
    });
    // A failed connect leaves its message as the only entry, which is why the first entry is
    // printed.
    ASSERT_EQ(seen.size(), 3u) << (seen.empty() ? "" : seen[0]);
    EXPECT_EQ(seen[0], R"({"type":"Ping"})");
    EXPECT_EQ(seen[1], "after 1");
    EXPECT_EQ(seen[2], "closed by server");
    EXPECT_NE(server.request_seen.find("GET /ws?token=t1 HTTP/1.1"), std::string::npos);
    EXPECT_EQ(server.request_seen.find("User-Agent"), std::string::npos) << server.request_seen;
}

TEST(WsTransport, RefusedAndSilentConnectsFailWithAReason) {
    std::string refused, silent;
    // A listener that accepts the TCP connection and never answers the handshake.
    asio::io_context sio;
    // The system completes TCP connections for a listening socket even when accept is never
    // called, so the client gets as far as the handshake and then waits out its 200 ms.
    tcp::acceptor quiet(sio, {asio::ip::make_address("127.0.0.1"), 0});
    auto quiet_url = "ws://127.0.0.1:" + std::to_string(quiet.local_endpoint().port()) + "/ws";
    run_coro([&](WsTransport::Executor ex) -> asio::awaitable<void> {
        auto ws = co_await WsTransport::connect(ex, "ws://127.0.0.1:1/ws", std::chrono::seconds(2), refused);
        EXPECT_FALSE(ws);
        ws = co_await WsTransport::connect(ex, quiet_url, std::chrono::milliseconds(200), silent);
        EXPECT_FALSE(ws);
    });
    // rfind with position 0 matches only at the start; the rest of the text is the system's own
    // wording and is left open.
    EXPECT_EQ(refused.rfind("TCP connection failed: ", 0), 0u) << refused;
    EXPECT_EQ(silent, "connecting timed out");
}

TEST(WsTransport, AFailedAttemptNamesItsStep) {
    // One listener answers the upgrade with a refusal, one speaks no TLS.
    asio::io_context sio;
    tcp::acceptor refusing(sio, {asio::ip::make_address("127.0.0.1"), 0});
    std::thread server([&] {
        // Two rounds, one for each row below that uses this port. A further round would leave the
        // join waiting for a connection that never comes.
        for (int i = 0; i < 2; ++i) {
            beast::error_code ec;
            tcp::socket sock(sio);
            refusing.accept(sock, ec);
            if (ec) return;
            beast::flat_buffer buf;
            beast::http::request<beast::http::string_body> req;
            beast::http::read(sock, buf, req, ec);  // for TLS: a bad request; answered all the same
            std::string answer = "HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            asio::write(sock, asio::buffer(answer), ec);
        }
    });
    std::string port = std::to_string(refusing.local_endpoint().port());
    struct Case {
        std::string url;
        std::string starts;
        std::string error = {};
    };
    // Each row gets one step further than the row before, apart from the last, which fails at TLS
    // before any upgrade. The .invalid domain is reserved and never resolves, and the second row
    // relies on nothing listening on port 1.
    std::vector<Case> cases = {
        {"ws://no-such-host.invalid/ws", "name lookup failed: "},
        {"ws://127.0.0.1:1/ws", "TCP connection failed: "},
        {"ws://127.0.0.1:" + port + "/ws", "WebSocket upgrade failed: "},
        {"wss://127.0.0.1:" + port + "/ws", "TLS handshake failed: "},
    };
    run_coro([&](WsTransport::Executor ex) -> asio::awaitable<void> {
        for (auto& c : cases) {
            auto ws = co_await WsTransport::connect(ex, c.url, std::chrono::seconds(5), c.error);
            EXPECT_FALSE(ws) << c.url;
        }
    });
    server.join();
    for (const auto& c : cases) EXPECT_EQ(c.error.rfind(c.starts, 0), 0u) << c.url << ": " << c.error;
}

}  // namespace
}  // namespace tarnwick::net
