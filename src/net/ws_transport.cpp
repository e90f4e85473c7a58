/*
 * Opens one WebSocket connection and carries frames over it, plain or TLS behind the same calls.
 * connect parses the address, races Impl::open against a timer and wraps the Impl only once open
 * has succeeded, so the other methods start from a finished handshake. They reach the stream
 * through Impl::visit, which hands over a pointer to whichever stream type is held. Failures come
 * back as values: an error string, a WsEnded or an optional text.
 */
#include "net/ws_transport.hpp"

#include "base/log.hpp"

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <openssl/ssl.h>

#include <optional>

namespace tarnwick::net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using namespace asio::experimental::awaitable_operators;

std::optional<WsUrl> parse_ws_url(const std::string& url) {
    WsUrl u;
    std::string rest;
    if (url.rfind("wss://", 0) == 0) {
        u.tls = true;
        rest = url.substr(6);
    } else if (url.rfind("ws://", 0) == 0) {
        rest = url.substr(5);
    } else {
        return std::nullopt;
    }
    // With no '/' or '?' the target is "/". A query straight after the host gets a '/' in front,
    // so "?a=1" becomes "/?a=1".
    auto slash = rest.find_first_of("/?");
    std::string authority = rest.substr(0, slash);
    u.target = slash == std::string::npos ? "/" : rest.substr(slash);
    if (!u.target.empty() && u.target[0] == '?') u.target = "/" + u.target;
    if (authority.empty() || authority.find('@') != std::string::npos) return std::nullopt;
    if (authority[0] == '[') {  // [v6]:port
        auto close = authority.find(']');
        if (close == std::string::npos) return std::nullopt;
        u.host = authority.substr(1, close - 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') return std::nullopt;
            u.port = authority.substr(close + 2);
        }
    } else {
        auto colon = authority.rfind(':');
        u.host = authority.substr(0, colon);
        if (colon != std::string::npos) u.port = authority.substr(colon + 1);
    }
    if (u.host.empty()) return std::nullopt;
    if (u.port.empty()) u.port = u.tls ? "443" : "80";
    for (char c : u.port)
        if (c < '0' || c > '9') return std::nullopt;
    return u;
}

namespace {
using PlainWs = websocket::stream<beast::tcp_stream>;
using TlsWs = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

// Must run before the WebSocket handshake: the decorator edits the upgrade request, and the limits
// apply from then on.
template <typename Ws>
void tune(Ws& ws) {
    // No user agent of Beast's own; no idle timeout or pings of its own:
    // the connection loop keeps its own keep-alive.
    ws.set_option(websocket::stream_base::decorator(
        [](websocket::request_type& req) { req.erase(beast::http::field::user_agent); }));
    // The handshake timeout also covers the closing handshake, so with none set a step that stalls
    // ends through connect's timer, cancellation or abort().
    websocket::stream_base::timeout t{};
    t.handshake_timeout = websocket::stream_base::none();
    t.idle_timeout = websocket::stream_base::none();
    t.keep_alive_pings = false;
    ws.set_option(t);
    ws.read_message_max(frame_cap);
}
}  // namespace

// Holds the stream and what its operations use. The control callback keeps a pointer to this
// object, so it must stay at one address; moving the unique_ptr that owns it is fine.
struct WsTransport::Impl {
    Executor ex;
    // Made for the first secure connection: OpenSSL sets itself up then,
    // and a window that never opens one never maps most of its library.
    std::optional<asio::ssl::context> tls_ctx;
    // Empty until open has finished the WebSocket handshake, and not changed again after that.
    std::variant<std::monostate, std::unique_ptr<PlainWs>, std::unique_ptr<TlsWs>> ws;
    beast::flat_buffer buffer;
    std::function<void()> control_seen;

    explicit Impl(Executor e) : ex(std::move(e)) {}

    // Calls f with a pointer to the live stream, or with a null PlainWs pointer when there is
    // none, so callers test for null first. f must return the same type for both stream types. A
    // coroutine lambda passed here has to be awaited in the same full expression, because its
    // captures live in the temporary closure.
    template <typename F>
    auto visit(F&& f) {
        return std::visit(
            [&](auto& p) {
                if constexpr (std::is_same_v<std::decay_t<decltype(p)>, std::monostate>) {
                    return f(static_cast<PlainWs*>(nullptr));
                } else {
                    return f(p.get());
                }
            },
            ws);
    }

    // The step under way, so a failure (or the time limit) can name it.
    const char* step = "name lookup";
    // The server's answer to the upgrade, so a refusal's status is known.
    websocket::response_type upgrade_reply;

    // Throws on failure, leaving step at the stage that failed and ws empty: the stream stays a
    // local until the WebSocket handshake is over.
    asio::awaitable<void> open(const WsUrl& u) {
        tcp::resolver resolver(ex);
        step = "name lookup";
        auto endpoints = co_await resolver.async_resolve(u.host, u.port, asio::use_awaitable);
        std::string host_header = u.host + ":" + u.port;
        if (!u.tls) {
            auto s = std::make_unique<PlainWs>(ex);
            step = "TCP connection";
            co_await beast::get_lowest_layer(*s).async_connect(endpoints, asio::use_awaitable);
            tune(*s);
            step = "WebSocket upgrade";
            co_await s->async_handshake(upgrade_reply, host_header, u.target, asio::use_awaitable);
            ws = std::move(s);
        } else {
            if (!tls_ctx) {
                tls_ctx.emplace(asio::ssl::context::tls_client);
                tls_ctx->set_default_verify_paths();
                tls_ctx->set_verify_mode(asio::ssl::verify_peer);
            }
            auto s = std::make_unique<TlsWs>(ex, *tls_ctx);
            auto& ssl = s->next_layer();
            // The server name goes out in the first handshake message, so it is set before the
            // handshake, as is the check of the certificate's name below.
            if (!SSL_set_tlsext_host_name(ssl.native_handle(), u.host.c_str()))
                throw beast::system_error(beast::error_code(static_cast<int>(::ERR_get_error()),
                                                            asio::error::get_ssl_category()));
            ssl.set_verify_callback(asio::ssl::host_name_verification(u.host));
            step = "TCP connection";
            co_await beast::get_lowest_layer(*s).async_connect(endpoints, asio::use_awaitable);
            step = "TLS handshake";
            co_await ssl.async_handshake(asio::ssl::stream_base::client, asio::use_awaitable);
            tune(*s);
            step = "WebSocket upgrade";
            co_await s->async_handshake(upgrade_reply, host_header, u.target, asio::use_awaitable);
            ws = std::move(s);
        }
        // control_seen is looked up when a control frame arrives, so on_control may be called
        // after connecting.
        visit([&](auto* s) {
            if (!s) return;
            s->control_callback([this](websocket::frame_type, beast::string_view) {
                if (control_seen) control_seen();
            });
        });
    }
};

WsTransport::WsTransport(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WsTransport::~WsTransport() = default;
WsTransport::Executor WsTransport::executor() const { return impl_->ex; }
void WsTransport::on_control(std::function<void()> seen) { impl_->control_seen = std::move(seen); }

asio::awaitable<std::unique_ptr<WsTransport>> WsTransport::connect(Executor ex, const std::string& url,
                                                                     std::chrono::milliseconds limit,
                                                                     std::string& error, int* refused_status) {
    auto u = parse_ws_url(url);
    if (!u) {
        error = "not a WebSocket address";
        co_return nullptr;
    }
    auto impl = std::make_unique<Impl>(ex);
    // Started before the name lookup, so the steps share one limit rather than getting one each.
    asio::steady_timer timer(ex, limit);
    std::string failure;
    // The server answered the upgrade with a status of its own. (Until an
    // answer is read the reply holds the library's stand-in, 500.)
    bool declined = false;
    // Exceptions end here as text. The || below waits for the first operation that succeeds, so a
    // thrown error would not finish the race and the caller would wait out the whole limit.
    auto attempt = [&]() -> asio::awaitable<void> {
        try {
            co_await impl->open(*u);
        } catch (const boost::system::system_error& e) {
            declined = e.code() == websocket::error::upgrade_declined;
            failure = e.code().message();
            if (failure.empty()) failure = e.what();
        } catch (const std::exception& e) {
            failure = e.what();
        }
    };
    auto result = co_await (attempt() || timer.async_wait(asio::use_awaitable));
    // Asked first, because a cancelled attempt also fills failure and would be logged as a failed
    // step.
    if ((co_await asio::this_coro::cancellation_state).cancelled() != asio::cancellation_type::none) {
        error = "connecting given up";  // the caller stopped waiting: nothing to report
        co_return nullptr;
    }
    // Index 1 means the timer came first. This comes before the failure check because cancelling
    // the attempt can leave text in failure too.
    if (result.index() == 1) {
        log::get("net")->warn("live connection: connecting timed out during the {}", impl->step);
        error = "connecting timed out";
        co_return nullptr;
    }
    if (!failure.empty()) {
        error = std::string(impl->step) + " failed: " + failure;
        const int status = static_cast<int>(impl->upgrade_reply.result_int());
        // A 401 answer adds " (HTTP 401)" and is handed to the caller; a 200 also declines the
        // upgrade but stays below 300 and adds nothing.
        if (declined && status >= 300) {
            error += " (HTTP " + std::to_string(status) + ")";
            if (refused_status) *refused_status = status;
        }
        log::get("net")->warn("live connection: {}", error);
        co_return nullptr;
    }
    co_return std::unique_ptr<WsTransport>(new WsTransport(std::move(impl)));
}

// Reads go into the one shared buffer, so a second read must not start before this one ends.
asio::awaitable<WsRead> WsTransport::read() {
    auto& impl = *impl_;
    impl.buffer.clear();
    beast::error_code ec;
    bool text = false;
    co_await impl.visit([&](auto* s) -> asio::awaitable<void> {
        if (!s) {
            ec = asio::error::not_connected;
            co_return;
        }
        co_await s->async_read(impl.buffer, asio::redirect_error(asio::use_awaitable, ec));
        text = s->got_text();
    });
    // A close frame and a plain end of the stream give the same reason; a timeout keeps the
    // library's text.
    if (ec == websocket::error::closed || ec == asio::error::eof || ec == beast::error::timeout) {
        if (ec == beast::error::timeout) co_return WsEnded{ec.message()};
        co_return WsEnded{"closed by server"};
    }
    if (ec == websocket::error::message_too_big)
        co_return WsEnded{"the server sent a message larger than " + std::to_string(frame_cap >> 20) + " MiB"};
    if (ec) co_return WsEnded{ec.message()};
    if (!text) co_return WsOtherFrame{};
    co_return WsText{beast::buffers_to_string(impl.buffer.data())};
}

// text is taken by value so that it lives in the coroutine frame while async_write still reads
// from it. Only one write may be under way at a time.
asio::awaitable<std::optional<std::string>> WsTransport::write_text(std::string text) {
    beast::error_code ec;
    co_await impl_->visit([&](auto* s) -> asio::awaitable<void> {
        if (!s) {
            ec = asio::error::not_connected;
            co_return;
        }
        s->text(true);
        co_await s->async_write(asio::buffer(text), asio::redirect_error(asio::use_awaitable, ec));
    });
    if (ec) co_return ec.message();
    co_return std::nullopt;
}

// Sends the Close frame and then waits for the peer's, dropping messages that come before it. ec
// only keeps a failure from being thrown.
asio::awaitable<void> WsTransport::close() {
    beast::error_code ec;
    co_await impl_->visit([&](auto* s) -> asio::awaitable<void> {
        if (!s) co_return;
        co_await s->async_close(websocket::close_code::none, asio::redirect_error(asio::use_awaitable, ec));
    });
}

void WsTransport::abort() {
    impl_->visit([](auto* s) {
        if (!s) return;
        // Errors are ignored: the socket may be closed already, and the calls that take ec do not
        // throw.
        beast::error_code ec;
        auto& socket = beast::get_lowest_layer(*s).socket();
        // Reset rather than a polite end: bytes still queued for a peer that
        // takes nothing in would otherwise keep the connection alive.
        socket.set_option(asio::socket_base::linger(true, 0), ec);
        socket.shutdown(tcp::socket::shutdown_both, ec);
        socket.close(ec);
    });
}

}  // namespace tarnwick::net
