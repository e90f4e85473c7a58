#include "net/live.hpp"

#include "call_signal/live_registry.hpp"
#include "base/log.hpp"
#include "net/http.hpp"
#include "net/ws_transport.hpp"
#include "protocol/server_message.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <algorithm>
#include <deque>

namespace tarnwick::net {

namespace asio = boost::asio;
using Clock = std::chrono::steady_clock;
using protocol::ClientMessage;
using namespace asio::experimental::awaitable_operators;

RetrySignal RETRY;

void RetrySignal::fire() {
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex_);
        permit_ = true;
        wake = listener_;
    }
    if (wake) wake();
}

bool RetrySignal::take() {
    std::lock_guard lock(mutex_);
    bool had = permit_;
    permit_ = false;
    return had;
}

void RetrySignal::listen(std::function<void()> wake) {
    std::lock_guard lock(mutex_);
    listener_ = std::move(wake);
}

void RetrySignal::unlisten() {
    std::lock_guard lock(mutex_);
    listener_ = nullptr;
}

std::string ws_url(const std::string& base, const std::string& token) {
    std::string url = base;
    if (url.rfind("https://", 0) == 0) {
        url = "wss://" + url.substr(8);
    } else if (url.rfind("http://", 0) == 0) {
        url = "ws://" + url.substr(7);
    }
    return url + "/ws?token=" + http::encode_form_value(token);
}

LiveLink::LiveLink(Sender<ClientMessage> tx, Wakeup wake, Wakeup stop)
    : tx_(std::move(tx)), wake_(std::move(wake)), stop_(std::move(stop)) {}

LiveLink::~LiveLink() {
    tx_ = Sender<ClientMessage>();
    wake_.notify();  // the connection notices the closed channel
    stop_.notify();  // and a write under way is given only its farewell time
}

void LiveLink::send(ClientMessage message) const { tx_.send(std::move(message)); }

namespace {

// A reader's error without the string values it quotes ("invalid type:
// string \"…\"" names a message's text): "a string" stands in their place.
std::string without_texts(std::string_view error) {
    std::string out;
    constexpr std::string_view quoted = "string \"";
    for (;;) {
        auto at = error.find(quoted);
        if (at == std::string_view::npos) break;
        out += error.substr(0, at);
        out += "a string";
        std::size_t i = at + quoted.size();
        while (i < error.size() && error[i] != '"') i += error[i] == '\\' ? 2 : 1;
        error.remove_prefix(std::min(i + 1, error.size()));
    }
    out += error;
    return out;
}

// One connection, shared with its reader so the reader can outlive a drop.
struct Conn {
    std::unique_ptr<WsTransport> ws;
    bool ended = false;
    bool reader_done = false;
    bool write_timed_out = false;
    std::string reason;
};

struct Loop {
    LiveSetup s;
    std::string url;
    std::uint32_t attempt = 0;
    Clock::time_point last_heard;

    bool channel_closed() const { return s.messages.senders_gone(); }

    void on_frame(const std::string& text) {
        auto read = protocol::read_server_message(text);
        if (!read) {
            // The text may be a private message: its kind, the error and the
            // size only, at every level.
            std::string_view kind = protocol::frame_kind(text);
            log::get("net")->warn("unparsed server message: {}: {} ({} bytes)", kind.empty() ? "unknown kind" : kind,
                                  without_texts(read.error()), text.size());
            return;
        }
        auto message = std::make_shared<protocol::ServerMessage>(std::move(read).value());
        call::on_server_message(*message);
        emit(s.sink, NetEvent{NetEvent::ServerPush{std::move(message)}});
    }

    // Reads until the stream ends; every frame counts as a sign of life.
    asio::awaitable<void> reader(std::shared_ptr<Conn> c) {
        for (;;) {
            WsRead r = co_await c->ws->read();
            if (c->ended) break;  // dropped meanwhile: nothing more of it
            last_heard = Clock::now();
            if (auto* t = std::get_if<WsText>(&r)) {
                on_frame(t->text);
            } else if (auto* e = std::get_if<WsEnded>(&r)) {
                c->ended = true;
                c->reason = e->reason;
                break;
            }
        }
        c->reader_done = true;
        s.wake.notify();
    }

    // Watches one write: past the silence limit, or past the farewell time
    // once the link is gone, the connection is dropped, which ends the write.
    asio::awaitable<void> guard(std::shared_ptr<Conn> c, std::shared_ptr<bool> done) {
        auto deadline = Clock::now() + s.timing.silence;
        std::optional<Clock::time_point> farewell;
        for (;;) {
            if (*done) co_return;
            auto now = Clock::now();
            if (!farewell && channel_closed()) farewell = now + s.timing.farewell;
            auto until = farewell ? std::min(deadline, *farewell) : deadline;
            if (now >= until) {
                c->write_timed_out = true;
                c->ws->abort();
                co_return;
            }
            co_await s.stop.wait_until(until);
        }
    }

    asio::awaitable<std::optional<std::string>> send(std::shared_ptr<Conn> c, const ClientMessage& m) {
        auto done = std::make_shared<bool>(false);
        asio::co_spawn(s.wake.strand(), guard(c, done), asio::detached);
        std::optional<std::string> failed = co_await c->ws->write_text(protocol::to_json_text(m));
        *done = true;
        s.stop.notify();  // ends the guard
        if (failed && c->write_timed_out) failed = "sending timed out: the server takes nothing in";
        co_return failed;
    }

    // A Close frame, bounded in time: a server that never answers it must
    // not keep the task.
    asio::awaitable<void> close(Conn& c) {
        asio::steady_timer timer(s.wake.strand(), s.timing.farewell);
        co_await (c.ws->close() || timer.async_wait(asio::use_awaitable));
    }

    // Waits until the connection's reader has ended, so nothing of it
    // outlives the loop.
    asio::awaitable<void> finish(Conn& c) {
        c.ended = true;
        c.ws->abort();
        while (!c.reader_done) co_await s.wake.wait();
    }

    // One connection attempt, given up at once when the link goes (a
    // sign-out must not wait for the attempt's time limit).
    asio::awaitable<std::unique_ptr<WsTransport>> attempt_connect(std::string& error, int& refused) {
        auto signed_out = [this]() -> asio::awaitable<void> {
            while (!channel_closed()) {
                co_await s.stop.wait();
                if ((co_await asio::this_coro::cancellation_state).cancelled() != asio::cancellation_type::none)
                    co_return;
            }
        };
        auto won = co_await (WsTransport::connect(s.wake.strand(), url, s.timing.ws_connect, error, &refused) || signed_out());
        if (won.index() == 1) co_return nullptr;
        co_return std::move(std::get<0>(won));
    }

    // The back-off: attempt units, 1 to 10, or until the retry signal.
    asio::awaitable<void> back_off() {
        attempt = attempt + 1;
        auto units = std::clamp<std::uint32_t>(attempt, 1, 10);
        auto until = Clock::now() + s.timing.backoff_unit * units;
        RETRY.listen([w = s.wake] { w.notify(); });
        for (;;) {
            if (RETRY.take()) {
                attempt = 0;
                break;
            }
            if (channel_closed()) break;  // signed out: no reason to wait on
            bool woke = co_await s.wake.wait_until(until);
            if (!woke) break;
        }
        RETRY.unlisten();
    }

    // Connected: runs until the connection drops (its reason) or the
    // channel closes (nothing).
    asio::awaitable<std::optional<std::string>> connected(std::shared_ptr<Conn> c) {
        last_heard = Clock::now();
        auto next_tick = Clock::now() + s.timing.keep_alive;
        for (;;) {
            if (c->ended) co_return c->reason;
            while (auto m = s.messages.try_recv()) {
                if (auto failed = co_await send(c, *m)) co_return *failed;
                if (c->ended) co_return c->reason;
            }
            if (channel_closed()) {
                co_await close(*c);
                co_return std::nullopt;
            }
            if (Clock::now() >= next_tick) {
                next_tick += s.timing.keep_alive;
                if (Clock::now() - last_heard > s.timing.silence) {
                    std::optional<std::string> silent{"no answer from the server"};
                    co_return silent;
                }
                ClientMessage ping{ClientMessage::Ping{}};
                if (auto failed = co_await send(c, ping)) co_return *failed;
                continue;
            }
            co_await s.wake.wait_until(next_tick);
        }
    }

    asio::awaitable<void> run() {
        url = ws_url(s.base, s.token);
        s.messages.set_waker([w = s.wake] { w.notify(); });
        for (;;) {
            emit(s.sink, NetEvent{NetEvent::Connecting{}});
            std::string error;
            int refused = 0;
            auto ws = co_await attempt_connect(error, refused);
            if (channel_closed()) {  // signed out while connecting: nothing to say
                if (ws) ws->abort();  // made just as the link went: dropped unread
                break;
            }
            if (!ws && refused == 401) {
                // The service no longer knows this token: trying again cannot
                // help, the user must sign in anew.
                log::get("net")->warn("live connection: the server refused the session (HTTP 401)");
                emit(s.sink, NetEvent{NetEvent::SessionExpired{}});
                break;
            }
            if (!ws) {
                emit(s.sink, NetEvent{NetEvent::Disconnected{error}});
                co_await back_off();
                if (channel_closed()) break;
                continue;
            }
            auto c = std::make_shared<Conn>();
            c->ws = std::move(ws);
            c->ws->on_control([this] { last_heard = Clock::now(); });
            last_heard = Clock::now();
            asio::co_spawn(s.wake.strand(), reader(c), asio::detached);
            emit(s.sink, NetEvent{NetEvent::Connected{}});
            // The count of failures is not reset here: a server that accepts
            // the handshake and then drops every connection must still be
            // tried ever more slowly. Only a connection that served resets it.
            const auto up_since = Clock::now();
            // (Messages are built before co_await: GCC 12 destroys braced
            // temporaries inside a co_await expression twice.)
            ClientMessage join{ClientMessage::Join{s.name}};
            std::optional<std::string> failed = co_await send(c, join);
            if (!failed) {
                if (auto id = call::live_call_id()) {
                    ClientMessage resume{ClientMessage::CallResume{*id}};
                    failed = co_await send(c, resume);
                    if (!failed) call::socket_rejoined();
                }
            }
            if (failed) {
                // The greeting did not go out: the connection never served, so
                // it counts as a failed attempt and waits like one (a server
                // that drops every greeting must not be hammered).
                log::get("net")->info("live connection: greeting not sent: {}", *failed);
                // What ended the connection says more than the cancelled write.
                const std::string why = c->ended && !c->write_timed_out && !c->reason.empty() ? c->reason : *failed;
                co_await finish(*c);
                if (channel_closed()) break;
                emit(s.sink, NetEvent{NetEvent::Disconnected{why}});
                co_await back_off();
                if (channel_closed()) break;
                continue;
            }
            std::optional<std::string> reason = co_await connected(c);
            co_await finish(*c);
            if (!reason || channel_closed()) break;  // signed out: queue sent, Close sent
            if (Clock::now() - up_since >= s.timing.stable) attempt = 0;
            emit(s.sink, NetEvent{NetEvent::Disconnected{*reason}});
            co_await back_off();
            if (channel_closed()) break;
        }
        s.messages.set_waker({});
    }
};

}  // namespace

asio::awaitable<void> ws_loop(LiveSetup setup) {
    Loop loop{std::move(setup), {}, 0, Clock::now()};
    co_await loop.run();
}

}  // namespace tarnwick::net
