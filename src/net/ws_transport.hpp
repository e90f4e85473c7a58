// One WebSocket connection over TCP or TLS (Boost.Beast), as coroutine
// steps: connect under one deadline, read frames, write text frames, close.
// Reading and writing may run at once (one of each). Knows nothing of the
// messages it carries; never logs the URL (it holds the session token).
#pragma once
#include <boost/asio/awaitable.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/any_io_executor.hpp>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace tarnwick::net {

// ws://host[:port]/path?query or wss://…; nothing when the text is not one.
struct WsUrl {
    bool tls = false;
    std::string host;
    std::string port;    // "80"/"443" when not given
    std::string target;  // "/ws?token=…"
};
std::optional<WsUrl> parse_ws_url(const std::string& url);

// The largest message read from the service: far above any it sends; a
// larger one ends the connection before it is held whole.
inline constexpr std::size_t frame_cap = std::size_t{2} << 20;

// A frame, or how the stream ended.
struct WsText {
    std::string text;
};
struct WsOtherFrame {};  // a binary message: it shows the server is there
struct WsEnded {
    std::string reason;  // "closed by server", or the library's error text
};
using WsRead = std::variant<WsText, WsOtherFrame, WsEnded>;

class WsTransport {
public:
    using Executor = boost::asio::strand<boost::asio::any_io_executor>;

    // Opens the connection (TCP, TLS with the peer and host name checked
    // against the system's roots, WebSocket handshake with no extra header),
    // all within `limit`. On failure: nothing and `error` set: "connecting
    // timed out" when the limit passed, else "{step} failed: {why}" with the
    // step name lookup, TCP connection, TLS handshake or WebSocket upgrade.
    // An upgrade the server answered with a status of its own adds
    // " (HTTP {})" and, when asked for, gives that status.
    static boost::asio::awaitable<std::unique_ptr<WsTransport>> connect(Executor ex, const std::string& url,
                                                                        std::chrono::milliseconds limit,
                                                                        std::string& error,
                                                                        int* refused_status = nullptr);
    ~WsTransport();

    // The next message. Pings and pongs are answered inside the read and do
    // not end it; `on_control` (if set) hears of each one as it arrives.
    boost::asio::awaitable<WsRead> read();
    void on_control(std::function<void()> seen);
    // Sends one text frame; the failure's text, or nothing on success.
    boost::asio::awaitable<std::optional<std::string>> write_text(std::string text);
    // Sends a Close frame without a code; failures are ignored.
    boost::asio::awaitable<void> close();
    // Drops the connection at once (pending reads end with an error).
    void abort();

    Executor executor() const;

private:
    struct Impl;
    explicit WsTransport(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace tarnwick::net
