// The per-socket sessions of the service, over a plain or a TLS stream:
// HttpSession reads requests and writes replies (scripted ones included) and
// hands a WebSocket upgrade to WsSession, which runs one live connection.
// Internal to service.cpp; everything here runs on the network thread.
#pragma once
#include <sys/socket.h>

#include "live.hpp"
#include "routes.hpp"
#include "service.hpp"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <algorithm>
#include <deque>
#include <memory>
#include <type_traits>

namespace local_service::detail {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using error_code = beast::error_code;

using PlainStream = beast::tcp_stream;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

// The handle by which a session can be shut from outside. Sessions stay alive through the
// shared_ptr their pending handlers capture, and Host::track takes a weak_ptr, so tracking one
// does not prolong its life.
struct Closable {
    virtual ~Closable() = default;
    virtual void close() = 0;
};

// What the sessions need of the service; implemented by Service::Impl.
struct Host {
    virtual ~Host() = default;
    virtual asio::io_context& io() = 0;
    virtual void track(std::weak_ptr<Closable> s) = 0;
    virtual void log_request(const Request& r) = 0;
    // The key is "METHOD /path" with the query cut off: a request for /ws?token=abc asks for "GET
    // /ws".
    virtual std::optional<Scripted> take_script(const std::string& endpoint) = 0;
    // An empty result makes HttpSession::upgrade answer 401.
    virtual std::optional<int32_t> token_account(const std::string& token) = 0;
    virtual Reply dispatch(const Request& r) = 0;
    virtual bool stall_new() = 0;  // a new live connection starts stalled
    virtual std::chrono::milliseconds idle_timeout() = 0;
    virtual size_t max_queued_bytes() = 0;  // a live connection that lets more pile up is closed
    virtual void live_opened(std::shared_ptr<LiveConn> c) = 0;
    virtual void live_frame(LiveConn& c, const std::string& text) = 0;
    // Reached from a failed read, or from the reset watch of a stalled connection.
    virtual void live_closed(uint64_t id) = 0;
    virtual void left_while_held() = 0;  // a peer hung up while its answer was held back
};

// Acts on the TCP layer, so neither a WebSocket Close frame nor a TLS goodbye is sent. Errors land
// in ec and are dropped, since the peer may already be gone. Operations pending on the socket
// finish with an error, which lets go of the sessions their handlers hold.
inline void close_socket(beast::tcp_stream& s) {
    error_code ec;
    s.socket().shutdown(tcp::socket::shutdown_both, ec);
    s.socket().close(ec);
}

// Empty when the socket no longer has a peer, as after an early reset.
inline std::string peer_address(beast::tcp_stream& s) {
    error_code ec;
    auto at = s.socket().remote_endpoint(ec);
    return ec ? std::string() : at.address().to_string();
}

inline Request to_request(const http::request<http::string_body>& req) {
    Request r;
    r.method = std::string(req.method_string());
    r.target = std::string(req.target());
    auto q = r.target.find('?');
    // The target is cut at '?' before decoding, so an encoded %3F stays part of the path. Without
    // a '?', q is npos and substr takes the whole target.
    r.path = url_decode(r.target.substr(0, q), false);
    if (q != std::string::npos) r.query = parse_query(r.target.substr(q + 1));
    for (auto& f : req) {
        std::string name(f.name_string());
        // Names are stored in lower case, so look them up that way. The cast to unsigned char is
        // needed because tolower is undefined for negative char values.
        for (auto& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        r.headers[name] = std::string(f.value());
    }
    r.body = req.body();
    return r;
}

// One live connection as two independent chains: do_read and on_read take frames in, send and
// write_next put them out. Beast allows one read and one write at a time on a stream, and reading_
// and writing_ keep to that. Each pending handler holds a shared_ptr to the session.
template <class Stream>
class WsSession : public LiveConn, public Closable, public std::enable_shared_from_this<WsSession<Stream>> {
public:
    WsSession(Host& host, Stream&& stream, int32_t account_id, std::shared_ptr<void> slot)
        : host_(host), ws_(std::move(stream)), slot_(std::move(slot)) {
        account = account_id;
        // Read from ws_, because the stream parameter has been moved from by now.
        address = peer_address(beast::get_lowest_layer(ws_));
    }

    void start(http::request<http::string_body> req) {
        req_ = std::move(req);
        // The deadline set by HttpSession::read came along with the stream and would cut a healthy
        // connection. The WebSocket layer keeps its own time limits, set next.
        beast::get_lowest_layer(ws_).expires_never();
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        // Far above any message a client writes; a longer one closes the connection.
        ws_.read_message_max(size_t{4} << 20);
        ws_.async_accept(req_, [self = this->shared_from_this()](error_code ec) {
            if (ec) return;
            // Both flags are set before live_opened, because send() drops frames while open_ is
            // false or stalled_ is true.
            self->open_ = true;
            self->stalled_ = self->host_.stall_new();
            self->host_.live_opened(self);
            if (self->stalled_) return self->watch_reset();
            self->do_read();
        });
    }

    // Takes a frame for sending, or silently drops it when the connection is stalled, closed or
    // ending. The frame being written counts towards queued_ until its write completes. With the
    // default limit of 16777216 bytes, 16777000 queued and a frame of 300 make 16777300, and the
    // connection is closed.
    void send(std::string frame) override {
        if (stalled_ || !open_ || ending_) return;
        queued_ += frame.size();
        // A peer that reads nothing would make the queue grow without end.
        if (queued_ > host_.max_queued_bytes()) return close();
        out_.push_back(std::move(frame));
        // While a write is running, its handler picks up the new frame; starting a second one here
        // would overlap.
        if (!writing_) write_next();
    }

    // Abrupt end. With open_ false, send() and do_read() do nothing more; a pending read fails and
    // reports live_closed through on_read.
    void close() override {
        open_ = false;
        close_socket(beast::get_lowest_layer(ws_));
    }

    // Polite end: ending_ refuses new frames while those already queued still go out. If a write
    // is running, write_next sends the Close frame once the queue is empty. A second call does
    // nothing.
    void end() override {
        if (!open_ || ending_) return;
        ending_ = true;
        if (!writing_) close_gracefully();
    }

    // Stalling does not cancel a pending read; on_read throws away what it brings and starts the
    // reset watch then. Resuming starts a read only if none is pending.
    void stall(bool on) override {
        stalled_ = on;
        if (!on && open_ && !reading_) do_read();
        if (on && open_ && !reading_) watch_reset();
    }

private:
    // A stalled connection reads nothing, yet hears of the peer resetting
    // the socket, so tests see when the client gave up on it.
    void watch_reset() {
        if (watching_) return;
        watching_ = true;
        // Waits for an error and not for readability, since unread data from the peer would wake a
        // read wait at once.
        beast::get_lowest_layer(ws_).socket().async_wait(
            tcp::socket::wait_error, [self = this->shared_from_this()](error_code ec) {
                self->watching_ = false;
                // After a resume the reading side reports a lost peer, so this wait ends quietly.
                // Until it fires, watching_ keeps a second stall from arming another.
                if (ec == asio::error::operation_aborted || !self->open_ || !self->stalled_) return;
                self->open_ = false;
                self->host_.live_closed(self->id);
            });
    }

    void do_read() {
        if (stalled_ || !open_) return;
        reading_ = true;
        ws_.async_read(buf_, [self = this->shared_from_this()](error_code ec, size_t) { self->on_read(ec); });
    }

    // A failed read ends the loop and reports the connection closed; otherwise the next read
    // starts here.
    void on_read(error_code ec) {
        reading_ = false;
        if (ec) {
            open_ = false;
            host_.live_closed(id);
            return;
        }
        // The text is copied out before consume() empties the buffer for the next message.
        // Consuming before the stall check means a message that arrives during a stall is lost,
        // not delivered on resume.
        std::string text = beast::buffers_to_string(buf_.data());
        buf_.consume(buf_.size());
        if (stalled_) return watch_reset();  // a stalled service hears nothing
        // Binary messages are skipped and reading goes on.
        if (ws_.got_text()) host_.live_frame(*this, text);
        do_read();
    }

    // Sends the front of the queue and calls itself until the queue is empty. The write refers to
    // the string inside out_, so the front must stay until the handler pops it; push_back on a
    // deque leaves it in place.
    void write_next() {
        writing_ = true;
        ws_.text(true);
        ws_.async_write(asio::buffer(out_.front()), [self = this->shared_from_this()](error_code ec, size_t) {
            self->queued_ -= self->out_.front().size();
            self->out_.pop_front();
            // A failed write discards what is queued. It does not call live_closed; that is left
            // to the reading side.
            if (ec) {
                self->out_.clear();
                self->queued_ = 0;
                self->writing_ = false;
            } else if (self->out_.empty()) {
                self->writing_ = false;
                if (self->ending_) self->close_gracefully();
            } else {
                self->write_next();
            }
        });
    }

    // A Close frame after the last queued frame; the socket goes when the peer answers or the time is up.
    void close_gracefully() {
        ws_.async_close(websocket::close_code::normal, [self = this->shared_from_this()](error_code) {
            self->close();
        });
    }

    // Held by reference: the host must outlive the sessions.
    Host& host_;
    websocket::stream<Stream> ws_;
    http::request<http::string_body> req_;
    beast::flat_buffer buf_;
    std::deque<std::string> out_;
    size_t queued_ = 0;  // bytes in out_
    std::shared_ptr<void> slot_;  // counts this connection against its address while it lives
    bool open_ = false, reading_ = false, writing_ = false, stalled_ = false, watching_ = false, ending_ = false;
};

// One HTTP connection, one request at a time: read, on_read, then a scripted reply, an upgrade or
// the route's answer, and back to read() if the connection is kept alive. Nothing is read while an
// answer is under way, so pipelined requests wait in buf_ or the socket.
template <class Stream>
class HttpSession : public Closable, public std::enable_shared_from_this<HttpSession<Stream>> {
public:
    static constexpr bool tls = std::is_same_v<Stream, TlsStream>;

    HttpSession(Host& host, Stream&& stream, std::shared_ptr<void> slot)
        : host_(host), stream_(std::move(stream)), timer_(host.io()), slot_(std::move(slot)) {}

    void run() {
        if constexpr (tls) {
            // Limits the handshake alone; read() sets a new deadline for the request.
            beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(10));
            stream_.async_handshake(asio::ssl::stream_base::server, [self = this->shared_from_this()](error_code ec) {
                if (ec) return self->close();
                self->read();
            });
        } else {
            read();
        }
    }

    void close() override {
        // After an upgrade stream_ has been moved from, and the socket belongs to the WsSession,
        // which is tracked by itself.
        if (handed_over_) return;
        // The cancelled wait completes with an error, so a delayed reply or the next chunk is not
        // sent on the closed socket.
        timer_.cancel();
        close_socket(beast::get_lowest_layer(stream_));
    }

private:
    void read() {
        // A parser serves a single message, so each request gets a new one. buf_ is kept, as it
        // may already hold the start of the next request.
        parser_.emplace();
        parser_->body_limit(16 * 1024 * 1024);
        beast::get_lowest_layer(stream_).expires_after(host_.idle_timeout());
        http::async_read(stream_, buf_, *parser_,
                         [self = this->shared_from_this()](error_code ec, size_t) { self->on_read(ec); });
    }

    void on_read(error_code ec) {
        if (ec) {
            // Tells bad HTTP from a lost socket by the error's category; any http error would do
            // to get it. end_of_stream and partial_message share that category but mean the peer
            // stopped sending, so they get no answer. A body over the limit counts as malformed.
            bool malformed = ec.category() == http::make_error_code(http::error::bad_method).category() &&
                             ec != http::error::end_of_stream && ec != http::error::partial_message;
            // No request was parsed, so 11 (HTTP/1.1) stands in for its version, and the
            // connection closes because the next message's start is unknown.
            if (malformed) return answer(error_reply(400, "Bad request: " + ec.message()), 11, false);
            return close();
        }
        auto req = parser_->release();
        Request r = to_request(req);
        r.peer = peer_address(beast::get_lowest_layer(stream_));
        // Logged before scripts and routes, so scripted and refused requests appear in the log
        // too.
        host_.log_request(r);
        unsigned version = req.version();
        bool keep_alive = req.keep_alive();
        // Scripts come before the upgrade check, which lets "GET /ws" answer an upgrade with plain
        // HTTP.
        if (auto s = host_.take_script(r.method + " " + r.path)) {
            if (s->route_reply) {
                // The route runs now, so its changes to the data happen before the delay; just the
                // reply is late.
                Reply rep = host_.dispatch(r);
                s->status = rep.status;
                s->body = std::move(rep.body);
                s->content_type = rep.content_type;
            }
            return play(*s, version, keep_alive);
        }
        if (websocket::is_upgrade(req) && r.path == "/ws") return upgrade(std::move(req), r);
        answer(host_.dispatch(r), version, keep_alive);
    }

    void upgrade(http::request<http::string_body> req, const Request& r) {
        auto it = r.query.find("token");
        auto account = it == r.query.end() ? std::nullopt : host_.token_account(it->second);
        if (!account) return answer(error_reply(401, "Invalid or expired token."), req.version(), false);
        // Set before the stream is moved, so close() leaves the moved-from stream alone. slot_
        // moves along, and the connection stays counted once against its address.
        handed_over_ = true;
        auto ws = std::make_shared<WsSession<Stream>>(host_, std::move(stream_), *account, std::move(slot_));
        host_.track(ws);
        ws->start(std::move(req));
    }

    void answer(const Reply& rep, unsigned version, bool keep_alive) {
        // Clears the last reply's fields, such as Location. res_ is a member because the
        // asynchronous write reads it until it completes.
        res_ = {};
        res_.version(version);
        res_.result(rep.status);
        res_.set(http::field::content_type, rep.content_type);
        if (!rep.location.empty()) res_.set(http::field::location, rep.location);
        res_.keep_alive(keep_alive);
        res_.body() = rep.body;
        // Derives the length field from the body, so it must follow the body's assignment.
        res_.prepare_payload();
        http::async_write(stream_, res_, [self = this->shared_from_this(), keep_alive](error_code ec, size_t) {
            if (ec || !keep_alive) return self->close();
            self->read();
        });
    }

    void play(const Scripted& s, unsigned version, bool keep_alive) {
        if (s.delay.count() <= 0) return perform(s, version, keep_alive);
        timer_.expires_after(s.delay);
        // Captures s by value, because the caller's script is gone when the timer fires.
        timer_.async_wait([self = this->shared_from_this(), s, version, keep_alive](error_code ec) {
            if (!ec) self->perform(s, version, keep_alive);
        });
        watch_hang_up();
    }

    // While an answer is held back, a peer that hangs up is seen leaving, so
    // tests can tell when the client gave up waiting.
    void watch_hang_up() {
        auto& socket = beast::get_lowest_layer(stream_).socket();
        socket.async_wait(tcp::socket::wait_read, [self = this->shared_from_this()](error_code ec) {
            if (ec) return;
            auto& sock = beast::get_lowest_layer(self->stream_).socket();
            char byte;
            // Peeks, so a byte that did arrive stays for the next read. A result of 0 means the
            // peer closed its side.
            ssize_t n = ::recv(sock.native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
            if (n > 0) return;  // more bytes from a live peer: not a hang-up
            self->timer_.cancel();
            self->host_.left_while_held();
            self->close();
        });
    }

    // close_socket wins over everything, and broken_body over chunk. A broken body of 3 bytes is
    // announced as 67 (3 + 64), so the reader waits for 64 that never come.
    void perform(const Scripted& s, unsigned version, bool keep_alive) {
        if (s.close_socket) return close();
        if (s.chunk > 0 && !s.broken_body) return trickle(s, keep_alive);
        if (!s.broken_body) return answer(Reply{s.status, s.body, s.content_type}, version, keep_alive);
        // Promises more than it sends, then hangs up: the reader sees a cut body.
        raw_ = "HTTP/1.1 " + std::to_string(s.status) + " " +
               std::string(http::obsolete_reason(http::int_to_status(s.status))) +
               "\r\nContent-Type: " + s.content_type +
               "\r\nContent-Length: " + std::to_string(s.body.size() + 64) + "\r\nConnection: close\r\n\r\n" + s.body;
        asio::async_write(stream_, asio::buffer(raw_),
                          [self = this->shared_from_this()](error_code, size_t) { self->close(); });
    }

    // The head and the first chunk, then one chunk per pause.
    void trickle(const Scripted& s, bool keep_alive) {
        // Content-Length gives the whole body, so the pieces are plain bytes, not chunked
        // encoding. A body of 10 with chunk 4 goes out as head plus 4, then 4, then 2, with two
        // pauses. perform() guarantees a chunk above 0; with 0 the rest would never shrink.
        raw_ = "HTTP/1.1 " + std::to_string(s.status) + " " +
               std::string(http::obsolete_reason(http::int_to_status(s.status))) + "\r\nContent-Type: " +
               s.content_type + "\r\nContent-Length: " + std::to_string(s.body.size()) +
               (keep_alive ? "\r\n\r\n" : "\r\nConnection: close\r\n\r\n");
        rest_ = s.body;
        chunk_ = s.chunk;
        pause_ = s.pause;
        keep_alive_ = keep_alive;
        size_t n = std::min(chunk_, rest_.size());
        raw_ += rest_.substr(0, n);
        rest_.erase(0, n);
        write_trickle();
    }

    // Writes raw_, which must not change until the write completes, then waits and loads the next
    // piece. Once rest_ is empty the connection is closed or reads its next request.
    void write_trickle() {
        asio::async_write(stream_, asio::buffer(raw_), [self = this->shared_from_this()](error_code ec, size_t) {
            if (ec) return self->close();
            if (self->rest_.empty()) {
                if (!self->keep_alive_) return self->close();
                return self->read();
            }
            self->timer_.expires_after(self->pause_);
            self->timer_.async_wait([self](error_code wait_ec) {
                if (wait_ec) return;
                size_t n = std::min(self->chunk_, self->rest_.size());
                self->raw_ = self->rest_.substr(0, n);
                self->rest_.erase(0, n);
                self->write_trickle();
            });
        });
    }

    Host& host_;
    Stream stream_;
    std::string rest_;
    size_t chunk_ = 0;
    std::chrono::milliseconds pause_{0};
    bool keep_alive_ = false;
    beast::flat_buffer buf_;
    std::optional<http::request_parser<http::string_body>> parser_;
    http::response<http::string_body> res_;
    std::string raw_;
    asio::steady_timer timer_;
    std::shared_ptr<void> slot_;
    bool handed_over_ = false;
};

}  // namespace local_service::detail
