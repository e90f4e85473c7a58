// GCC 12 warns falsely about the coroutine frames of Asio awaitables here.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include "net/session_actor.hpp"

#include "base/log.hpp"
#include "net/live.hpp"
#include "net/reply_records.hpp"
#include "net/rest_task.hpp"
#include "net/urls.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>

#include <nlohmann/json.hpp>

#include <mutex>

namespace tarnwick::net {

namespace asio = boost::asio;
using nlohmann::json;

namespace {

// Shown when the server named by a 409 answers the second login with another usable move.
constexpr const char* moved_twice = "This account's server could not be reached.";
// Stands in when a reset gets no response, or a refusal that holds no error text of its own.
constexpr const char* reset_failed = "An error occurred. Please try again.";

// substr cuts at the end of s, so a string shorter than the prefix compares unequal instead of
// reading past its end.
bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool is_web_address(std::string_view s) { return starts_with(s, "https://") || starts_with(s, "http://"); }

// Paths such as "/login" are appended directly to a base, so a slash left at its end would be
// doubled.
void strip_trailing_slashes(std::string& s) {
    while (!s.empty() && s.back() == '/') s.pop_back();
}

std::string trimmed(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return std::string(s);
}

http::Request json_post(std::string url, const json& body, std::chrono::milliseconds limit) {
    http::Request r;
    r.method = "POST";
    r.url = std::move(url);
    r.content_type = "application/json";
    r.body = body.dump();
    r.timeout = limit;
    return r;
}

// The "base_url" string member of a JSON object body, if there is one.
std::optional<std::string> base_url_of(const std::string& text) {
    // With exceptions turned off, a body that is not JSON comes back as a discarded value, so an
    // HTML error page gives nullopt here and does not throw out of the coroutine.
    auto j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    auto it = j.find("base_url");
    if (it == j.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

bool is_2xx(long status) { return status >= 200 && status <= 299; }

}  // namespace

// From https, anything but https counts as a downgrade, even text that is no address. From plain
// http nothing does, so http to http gives false.
bool downgrades(std::string_view from, std::string_view to) {
    return starts_with(from, "https://") && !starts_with(to, "https://");
}

// Every failure falls back to base, so a server without a usable locate answer still gets the
// login itself. The request has its own limit, 8 s by default against 30 s for others, because the
// user waits for it before the login starts.
asio::awaitable<std::string> locate(HttpClient& client, const std::string& base, const std::string& login,
                                    const Timing& timing) {
    // (Requests are built before co_await: GCC 12 mis-compiles braced
    // initialisers inside a co_await expression.)
    http::Request request = json_post(base + "/auth/locate", json{{"login", login}}, timing.locate);
    auto outcome = co_await send_request(client, std::move(request));
    if (!outcome.response || !is_2xx(outcome.response->status)) co_return base;
    auto found = base_url_of(reply_text(*outcome.response));
    if (!found) co_return base;
    // Blanks go first: in an address that ends in a slash and a newline, the newline would hide
    // the slash from the next step.
    std::string at = trimmed(*found);
    strip_trailing_slashes(at);
    if (!is_web_address(at)) co_return base;
    if (downgrades(base, at)) {
        log::get("net")->warn("locate named a server without TLS; signing in at the current one");
        co_return base;
    }
    co_return at;
}

// Makes one attempt at one server. A usable 409 comes back as Moved and is not followed here;
// sign_in decides whether to try again.
asio::awaitable<LoginOutcome> login(HttpClient& client, const std::string& base, const std::string& login,
                                    const std::string& password, const Timing& timing) {
    http::Request request = json_post(base + "/login", json{{"email", login}, {"password", password}}, timing.request);
    auto outcome = co_await send_request(client, std::move(request));
    if (!outcome.response) co_return LoginOutcome{LoginOutcome::Failed{unreachable_text(outcome.error)}};
    const long status = outcome.response->status;
    std::string text = reply_text(*outcome.response);
    if (is_2xx(status)) {
        auto read = protocol::read_text<protocol::LoginResponse>(text);
        if (!read) co_return LoginOutcome{LoginOutcome::Failed{unexpected_text(read.error())}};
        co_return LoginOutcome{LoginOutcome::Done{std::move(read).value()}};
    }
    // A 409 whose base_url is absent, no web address or a downgrade falls through to the refusal
    // text below, like any other refused login.
    if (status == 409) {
        if (auto moved = base_url_of(text)) {
            strip_trailing_slashes(*moved);
            if (is_web_address(*moved) && !downgrades(base, *moved))
                co_return LoginOutcome{LoginOutcome::Moved{std::move(*moved)}};
            if (is_web_address(*moved))
                log::get("net")->warn("sign-in was moved to a server without TLS; not following");
        }
    }
    co_return LoginOutcome{LoginOutcome::Failed{refused_text(status, text)}};
}

asio::awaitable<MeOutcome> me(HttpClient& client, const std::string& base, const std::string& token,
                              const Timing& timing) {
    auto outcome = co_await send_request(client, bearer_get(base + "/user/me", token, timing.request));
    if (!outcome.response) co_return MeOutcome{MeOutcome::Failed{unreachable_text(outcome.error)}};
    // Only a 401 says that the token itself is no longer good. It is kept apart from Failed so
    // that an unreachable server is not reported as an expired session.
    if (outcome.response->status == 401) co_return MeOutcome{MeOutcome::Expired{}};
    auto read = protocol::read_text<protocol::UserInfo>(reply_text(*outcome.response));
    if (!read) co_return MeOutcome{MeOutcome::Failed{unexpected_text(read.error())}};
    co_return MeOutcome{MeOutcome::User{std::move(read).value()}};
}

namespace {

// Picks the call messages that handle(Ws) queues in pending while there is no live connection.
// Anything else sent at that time is dropped without an event.
bool kept_while_offline(const protocol::ClientMessage& m) {
    using M = protocol::ClientMessage;
    return m.is<M::CallAccept>() || m.is<M::CallReject>() || m.is<M::CallHangup>() || m.is<M::CallSignal>();
}

// The token of the session under way, for the HTTP client's listener of
// refused tokens (it runs on the client's worker thread). The first 401 to
// that token ends the session; later ones, and those of other tokens (a
// stored one being tried, an ended session's), say nothing.
struct SessionWatch {
    std::mutex mutex;
    std::string token;
    std::optional<EventSink> sink;

    // Token and sink change under one lock, so a 401 arriving on the worker thread cannot pair the
    // new token with the sink of the earlier session.
    void watch(std::string t, EventSink for_session) {
        std::lock_guard lock(mutex);
        token = std::move(t);
        sink = std::move(for_session);
    }
    void forget() {
        std::lock_guard lock(mutex);
        token.clear();
        sink.reset();
    }
    void refused(const std::string& t) {
        std::optional<EventSink> to;
        {
            std::lock_guard lock(mutex);
            if (!sink || t.empty() || t != token) return;
            // Moving out of an optional leaves it engaged, so the reset is what makes the next 401
            // find no sink and return.
            to = std::move(sink);
            sink.reset();
        }
        // The lock is released before the event goes out, so code that runs on the event can call
        // back into the watch without blocking on this mutex.
        log::get("net")->warn("the server refused the session's token (HTTP 401)");
        emit(*to, NetEvent{NetEvent::SessionExpired{}});
    }
};

// The loop in actor awaits each handler before it takes the next command, so these fields need no
// lock. Only the watch is shared with another thread and has its own.
struct Actor {
    ActorSetup s;
    std::shared_ptr<SessionWatch> watch;
    std::optional<Session> session;
    std::shared_ptr<LiveLink> live;
    // The session that live was started for; it means something only while live is set.
    std::uint64_t live_session = 0;
    // Filled only while live is empty and drained by start_live, so the messages keep their order
    // ahead of later ones.
    std::vector<protocol::ClientMessage> pending;

    EventSink sink(std::uint64_t id) const { return s.sink.for_session(id); }
    HttpClient& client() { return *s.client; }

    // A sign-in asked for in `asked_in` succeeded: a new session begins. A
    // live connection of an earlier session ends with it, so the new one
    // never hears another account's pushes.
    void signed_in(std::uint64_t asked_in, std::string base, std::string token) {
        // From here on, events use the id returned by renew and not asked_in. A live connection is
        // kept only if it already belongs to that id.
        std::uint64_t id = s.sink.clock->renew(asked_in);
        if (live && live_session != id) {
            live.reset();
            pending.clear();
        }
        session = Session{std::move(base), std::move(token), id};
        watch->watch(session->token, sink(id));
    }

    // Sends at most two logins. If locate names B and B answers 409 with C, the second goes to C;
    // a further move from C ends as moved_twice. A failure is reported to the session that asked
    // and leaves the current one as it was. Success does not open the live connection, which waits
    // for Connect.
    asio::awaitable<void> sign_in(std::uint64_t asked_in, const std::string& base, const std::string& who,
                                  const std::string& password) {
        std::string at = co_await locate(client(), base, who, s.timing);
        auto outcome = co_await login(client(), at, who, password, s.timing);
        if (auto* m = std::get_if<LoginOutcome::Moved>(&outcome.kind)) {
            // m points into outcome, so the base must be copied out before the next line
            // overwrites it.
            at = m->base;
            outcome = co_await login(client(), at, who, password, s.timing);
            if (std::holds_alternative<LoginOutcome::Moved>(outcome.kind))
                outcome = LoginOutcome{LoginOutcome::Failed{moved_twice}};
        }
        if (auto* f = std::get_if<LoginOutcome::Failed>(&outcome.kind)) {
            emit(sink(asked_in), NetEvent{NetEvent::LoginFailed{say(f->text, "Login failed")}});
            co_return;
        }
        auto& done = std::get<LoginOutcome::Done>(outcome.kind).response;
        // The token is passed as a copy, since done still has to supply it to the event below.
        signed_in(asked_in, at, done.token);
        emit(sink(session->id), NetEvent{NetEvent::LoggedIn{done.token, std::move(done.user), at}});
    }

    asio::awaitable<void> handle(std::uint64_t asked_in, NetCommand::Login& c) {
        co_await sign_in(asked_in, c.base, c.login, c.password);
    }

    asio::awaitable<void> handle(std::uint64_t asked_in, NetCommand::Signup& c) {
        Query form = {{"name", c.form.name},
                      {"username", c.form.username},
                      {"email", c.form.email},
                      {"password", c.form.password},
                      {"password_confirm", c.form.password_confirm}};
        // The field is left out altogether when the terms are not accepted, as an HTML form does
        // with an unticked checkbox.
        if (c.form.accept_terms) form.emplace_back("accept_terms", "on");
        http::Request r;
        r.method = "POST";
        r.url = c.base + "/signup";
        r.content_type = "application/x-www-form-urlencoded";
        r.body = http::encode_form(form);
        r.timeout = s.timing.request;
        auto outcome = co_await send_request(client(), std::move(r));
        if (auto f = failure_of(outcome)) {
            emit(sink(asked_in), NetEvent{NetEvent::SignupFailed{say(*f, "Signup failed")}});
            co_return;
        }
        // A sign-up opens no session itself. The new account goes through the whole sign-in, so a
        // failure from here on arrives as LoginFailed and not as SignupFailed.
        co_await sign_in(asked_in, c.base, c.form.username, c.form.password);
    }

    asio::awaitable<void> handle(std::uint64_t asked_in, NetCommand::CheckUsername& c) {
        http::Request r;
        r.url = with_query(c.base + "/users/username-available", {{"u", c.username}});
        r.timeout = s.timing.request;
        auto answer = json_of<signin::Avail>(co_await send_request(client(), std::move(r)));
        if (!answer) co_return;  // the screen keeps its last answer
        // The name that was asked about goes back with the answer, so the receiver can tell
        // whether it still fits what is typed.
        emit(sink(asked_in),
             NetEvent{NetEvent::UsernameAvailability{c.username, answer->available, std::move(answer->reason)}});
    }

    asio::awaitable<void> handle(std::uint64_t asked_in, NetCommand::RequestReset& c) {
        http::Request request = json_post(c.base + "/password-reset/request", json{{"login", c.login}}, s.timing.request);
        auto outcome = co_await send_request(client(), std::move(request));
        // Stays empty on a 2xx answer, and PasswordReset without an error is how success is
        // reported.
        std::optional<std::string> error;
        if (!outcome.response) {
            error = reset_failed;
        } else if (!is_2xx(outcome.response->status)) {
            auto answer = protocol::read_text<signin::Answer>(reply_text(*outcome.response));
            error = answer && answer->error ? *answer->error : std::string(reset_failed);
        }
        emit(sink(asked_in), NetEvent{NetEvent::PasswordReset{std::move(error)}});
    }

    asio::awaitable<void> handle(std::uint64_t asked_in, NetCommand::Resume& c) {
        // The stored token is tried before it becomes the session's. The watch does not know it
        // yet, so a 401 here is reported once, by the branch below.
        auto outcome = co_await me(client(), c.base, c.token, s.timing);
        if (std::holds_alternative<MeOutcome::Expired>(outcome.kind)) {
            emit(sink(asked_in), NetEvent{NetEvent::SessionExpired{}});
            co_return;
        }
        if (auto* f = std::get_if<MeOutcome::Failed>(&outcome.kind)) {
            emit(sink(asked_in), NetEvent{NetEvent::LoginFailed{f->text}});
            co_return;
        }
        auto& user = std::get<MeOutcome::User>(outcome.kind).user;
        signed_in(asked_in, c.base, c.token);
        // This has to come before the event, which moves user away and its name with it. No
        // Connect is needed after a resume.
        if (!live) start_live(user.name);
        emit(sink(session->id), NetEvent{NetEvent::LoggedIn{c.token, std::move(user), c.base}});
    }

    asio::awaitable<void> handle(std::uint64_t, NetCommand::Connect& c) {
        // A repeated Connect, or one that comes after a sign-out, does nothing, so a second
        // connection is not opened beside the first.
        if (session && !live) start_live(c.name);
        co_return;
    }

    asio::awaitable<void> handle(std::uint64_t, NetCommand::Ws& c) {
        if (live) {
            live->send(std::move(c.message));
        } else if (kept_while_offline(c.message)) {
            pending.push_back(std::move(c.message));
        }
        co_return;
    }

    asio::awaitable<void> handle(std::uint64_t, NetCommand::Rest& c) {
        if (!session) co_return;  // signed out: no request, no event
        // The task gets copies of base and token, so it can finish after a sign-out or a new
        // sign-in; its sink is tied to the session it started in.
        RestTask task{s.client, session->base, session->token, std::move(c.op), live, sink(session->id), s.timing};
        // A new strand over the inner executor lets the request run beside the actor and the other
        // tasks. On the actor's own strand they would take turns.
        asio::co_spawn(asio::make_strand(s.wake.strand().get_inner_executor()), run_rest(std::move(task)), asio::detached);
    }

    asio::awaitable<void> handle(std::uint64_t, NetCommand::Logout&) {
        // REST tasks hold the link only weakly, so letting go of it here ends the connection even
        // while requests still run.
        live.reset();
        session.reset();
        watch->forget();
        pending.clear();
        co_return;
    }

    // Needs a session and no live connection; both callers see to that. The sending end of the
    // channel goes to the LiveLink and the receiving end to ws_loop.
    void start_live(const std::string& name) {
        Wakeup wake(asio::make_strand(s.wake.strand().get_inner_executor()));
        auto [tx, rx] = make_channel<protocol::ClientMessage>();
        rx.set_waker([wake] { wake.notify(); });
        // Queued before live is set, so these go out ahead of whatever handle(Ws) sends next.
        for (auto& m : pending) tx.send(std::move(m));
        pending.clear();
        // Shares the strand of wake, on which ws_loop runs too, so neither signal needs a lock of
        // its own against the loop.
        Wakeup stop(wake.strand());
        live = std::make_shared<LiveLink>(std::move(tx), wake, stop);
        live_session = session->id;
        LiveSetup setup{sink(session->id), session->base, session->token, name, std::move(rx), wake, stop, s.timing};
        asio::co_spawn(wake.strand(), ws_loop(std::move(setup)), asio::detached);
    }
};

}  // namespace

asio::awaitable<void> actor(ActorSetup setup) {
    Actor a{std::move(setup), std::make_shared<SessionWatch>(), {}, {}, 0, {}};
    // The listener owns a share of the watch and does not refer to a, because the client can
    // outlive this coroutine.
    if (a.s.client) a.s.client->on_unauthorized([watch = a.watch](const std::string& token) { watch->refused(token); });
    for (;;) {
        auto q = a.s.commands.try_recv();
        if (!q) {
            if (!a.s.commands.senders_gone()) {
                co_await a.s.wake.wait();
                continue;
            }
            // A sender may queue a command and go away between the first try_recv and the check
            // above. This second look picks up such a command, and only an empty queue with no
            // senders ends the loop.
            q = a.s.commands.try_recv();
            if (!q) break;
        }
        // Awaited, so a slow sign-in holds back the commands behind it, while a REST command only
        // starts its task and returns.
        co_await std::visit([&](auto& c) { return a.handle(q->session, c); }, q->command.kind);
    }
    a.s.commands.set_waker({});
}

}  // namespace tarnwick::net
