// Small blocking HTTP and WebSocket clients for the service's own tests,
// written straight on Beast so that they share nothing with the service.
#pragma once

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace test_client {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using json = nlohmann::json;
using namespace std::chrono_literals;

// What each HTTP call here comes back with. Connection trouble is told as status 0 and a text, not
// as an exception, so a test can expect a lost connection just as it expects a 404.
struct Answer {
    unsigned status = 0;  // 0: no complete answer (see error)
    std::string body;
    std::string error;
    std::string location = {};  // the Location header, if any
    // Parsing runs with exceptions off. Text that is not JSON gives a discarded value, for which
    // is_object() and the like are false.
    json body_json() const { return json::parse(body, nullptr, false); }
};

// Opens a new connection for each call and blocks until the answer is complete or the connection
// fails. The socket closes when the function returns, so no state passes from one call to the
// next.
inline Answer call(uint16_t port, const std::string& method, const std::string& target, const std::string& body = "",
                   const std::vector<std::pair<std::string, std::string>>& headers = {},
                   const std::string& content_type = "application/json") {
    asio::io_context ioc;
    tcp::socket socket(ioc);
    beast::error_code ec;
    socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
    if (ec) return Answer{0, "", ec.message()};
    // The 11 is Beast's way to write HTTP/1.1. The method has to be a verb that Beast knows, in
    // capitals.
    http::request<http::string_body> req{http::string_to_verb(method), target, 11};
    req.set(http::field::host, "127.0.0.1");
    // set() replaces, so of two headers with the same name the last one stays. A Content-Type
    // given here is overwritten below when a body is sent.
    for (auto& [k, v] : headers) req.set(k, v);
    // A POST gets its content type even with an empty body, so the service sees an empty JSON body
    // and not one of unknown type.
    if (!body.empty() || method == "POST") {
        req.set(http::field::content_type, content_type);
        req.body() = body;
    }
    // Works out Content-Length from the body, so it has to come after the body is set.
    req.prepare_payload();
    http::write(socket, req, ec);
    if (ec) return Answer{0, "", ec.message()};
    beast::flat_buffer buf;
    http::response<http::string_body> res;
    http::read(socket, buf, res, ec);
    // A body that ends before its announced length lands here too, so the caller sees status 0
    // even if the status line said 200.
    if (ec) return Answer{0, res.body(), ec.message()};
    return Answer{res.result_int(), res.body(), "", std::string(res[http::field::location])};
}

// Fields as an URL-encoded form body.
inline std::string form(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    // Only the values are encoded. The keys go out as they are and must be plain words.
    for (auto& [k, v] : fields) {
        if (!out.empty()) out += '&';
        out += k + '=';
        // The unsigned type keeps bytes above 127 from turning negative, which isalnum() does not
        // allow and which would spoil the hex digits.
        for (unsigned char ch : v) {
            if (std::isalnum(ch) || ch == '.' || ch == '_' || ch == '-') out += static_cast<char>(ch);
            else if (ch == ' ') out += '+';
            else {
                // Room for "%", two hex digits and the closing zero: "@" becomes %40.
                char hex[4];
                std::snprintf(hex, sizeof hex, "%%%02X", ch);
                out += hex;
            }
        }
    }
    return out;
}

inline Answer post_json(uint16_t port, const std::string& target, const json& body,
                        const std::vector<std::pair<std::string, std::string>>& headers = {}) {
    return call(port, "POST", target, body.dump(), headers);
}

// Sends raw bytes and returns whatever comes back until the service closes.
inline std::string raw(uint16_t port, const std::string& bytes) {
    asio::io_context ioc;
    tcp::socket socket(ioc);
    beast::error_code ec;
    socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
    if (ec) return "";
    asio::write(socket, asio::buffer(bytes), ec);
    std::string out;
    char chunk[4096];
    // The end of the stream also comes as an error and is the normal way out, so this returns only
    // once the service closes the connection.
    for (;;) {
        size_t n = socket.read_some(asio::buffer(chunk), ec);
        out.append(chunk, n);
        if (ec) break;
    }
    return out;
}

// A live connection driven from the test's own thread. Nothing is read in the background: frames
// wait in the socket until next_text() runs the io_context. After a read has timed out the object
// can only report that it is closed.
class Ws {
public:
    // The upgrade's HTTP status when refused, 101 when open; 0 when no answer.
    unsigned status = 0;

    // Gives back an object even when the connection is refused, so a test can look at the status.
    // It lives on the heap because the stream is bound to the io_context beside it and the pair
    // must stay in place.
    static std::unique_ptr<Ws> open(uint16_t port, const std::string& token) {
        auto c = std::unique_ptr<Ws>(new Ws());
        beast::error_code ec;
        beast::get_lowest_layer(c->ws_).connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ec);
        if (ec) return c;
        beast::get_lowest_layer(c->ws_).socket().set_option(tcp::no_delay(true), ec);
        websocket::response_type res;
        c->ws_.handshake(res, "127.0.0.1:" + std::to_string(port), "/ws?token=" + token, ec);
        // A refused upgrade sets ec as well, but the response still holds the service's status,
        // such as 503. So the status is taken before ec decides whether the connection is open.
        c->status = res.result_int();
        c->open_ = !ec;
        return c;
    }

    bool is_open() const { return open_; }
    void send(const json& msg) { send_text(msg.dump()); }
    // Sends the text as it is, JSON or not. A write error is not reported; a broken connection
    // shows at the next read.
    void send_text(const std::string& text) {
        beast::error_code ec;
        ws_.text(true);
        ws_.write(asio::buffer(text), ec);
    }

    // The next text frame, or none after the time or when the connection ends.
    std::optional<std::string> next_text(std::chrono::milliseconds timeout = 3s) {
        if (!open_) return std::nullopt;
        std::optional<std::string> got;
        bool done = false;
        // The handler writes to local variables by reference, so it must have run before this
        // function returns.
        ws_.async_read(buf_, [&](beast::error_code ec, size_t) {
            done = true;
            if (ec) open_ = false;
            else got = beast::buffers_to_string(buf_.data());
            // Empties the buffer, or the next message would be added to the end of this one.
            buf_.consume(buf_.size());
        });
        // An io_context that has run out of work stays stopped, and run_for() would return at once
        // without this.
        ioc_.restart();
        ioc_.run_for(timeout);
        if (!done) {
            timed_out_ = true;
            // A read cut short leaves the stream unusable: the client is done.
            beast::get_lowest_layer(ws_).close();
            // Closing the socket ends the pending read with an error. This second run lets its
            // handler finish while the variables it refers to still exist.
            ioc_.restart();
            ioc_.run();
            open_ = false;
        }
        return got;
    }

    // No value means that no frame came; a frame that is not JSON gives a discarded value instead.
    std::optional<json> next(std::chrono::milliseconds timeout = 3s) {
        auto t = next_text(timeout);
        if (!t) return std::nullopt;
        return json::parse(*t, nullptr, false);
    }

    // Skips other kinds until a message of this type arrives.
    std::optional<json> next_of(const std::string& type, std::chrono::milliseconds timeout = 3s) {
        // One deadline covers the whole search. If skipped messages used up 1 s of 3 s, the next
        // read gets 2 s, so a stream of other messages cannot stretch the wait.
        auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            auto m = next(left);
            if (!m) return std::nullopt;
            // Skipped messages are lost, so calls for different types must follow the order of
            // arrival. is_object() goes first because value() throws on anything else.
            if (m->is_object() && m->value("type", "") == type) return m;
        }
        return std::nullopt;
    }

    // True when the service closed the connection (or it failed) within the time.
    bool closed_within(std::chrono::milliseconds timeout = 3s) {
        // Frames that arrive before the end are read and dropped, each with the full time to wait.
        // A timeout also closes the connection from this side, so open_ alone cannot tell who
        // ended it; timed_out_ can.
        while (open_)
            if (!next_text(timeout)) return !timed_out_;
        return !timed_out_;
    }

private:
    Ws() : ws_(ioc_) {}
    // Has to stay above ws_: members are built in this order and destroyed in reverse, so the
    // stream never outlives its io_context.
    asio::io_context ioc_;
    websocket::stream<beast::tcp_stream> ws_;
    beast::flat_buffer buf_;
    bool open_ = false;
    bool timed_out_ = false;
};

}  // namespace test_client
