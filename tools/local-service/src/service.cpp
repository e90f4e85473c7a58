// Service: the listener, the network thread, the logs and the test hand.
#include "service.hpp"

#include "auth_routes.hpp"
#include "contact_routes.hpp"
#include "deliver.hpp"
#include "room_routes.hpp"
#include "task_routes.hpp"
#include "file_routes.hpp"
#include "account_routes.hpp"
#include "bounded_log.hpp"
#include "address_slots.hpp"
#include "admin_routes.hpp"
#include "identity_routes.hpp"
#include "sessions.hpp"

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace local_service {

using namespace detail;

// Holds the state behind Service, split between two guards. The acceptor, sessions and timers
// belong to the network thread, which outside callers reach through on_io(); the model, hub,
// scripts and logs are shared under mu. Code that changes something a wait function looks at
// notifies changed, so that waiters test again.
struct Service::Impl : Host {
    Options opt;
    Router router;

    // Guarded by mu: the model, the hub, the scripts and the logs.
    mutable std::mutex mu;
    mutable std::condition_variable changed;
    Model model;
    Hub hub;
    // One queue for each endpoint, so several replies scripted for the same endpoint are used in
    // the order they were added.
    std::map<std::string, std::deque<Scripted>> scripts;
    // Bounded, so that a long run or big uploads do not fill the memory.
    BoundedLog<Request> requests{size_t{8} << 20, size_t{256} << 10};
    BoundedLog<ClientFrame> frames{size_t{8} << 20, size_t{1} << 20};
    // Counts up from 1 and is not reset by a restart, so a connection id is not used twice during
    // the life of the service.
    uint64_t next_conn = 1;

    // Declared before the io_context so that they outlive every stream.
    std::optional<asio::ssl::context> tls;
    std::shared_ptr<AddressSlots> slots = std::make_shared<AddressSlots>();
    asio::io_context ioc;
    // Keeps ioc.run() from returning while nothing is pending, as before start() or after stop().
    // Only the destructor releases it.
    asio::executor_work_guard<asio::io_context::executor_type> work{ioc.get_executor()};
    std::shared_ptr<tcp::acceptor> acceptor;          // network thread only
    // Weak, so the list does not keep a finished session alive; track() sweeps out the expired
    // ones.
    std::vector<std::weak_ptr<Closable>> sessions;    // network thread only
    std::vector<std::weak_ptr<asio::steady_timer>> timers;  // network thread only
    // Written on the network thread and read from others. It is 0 until the first successful
    // listen and keeps its value after a stop, so the service can return to the same port.
    std::atomic<uint16_t> port{0};
    std::atomic<bool> stall_new_conns{false};
    std::string greeting;  // sent to each new live connection first; under mu
    size_t hung_up_while_held = 0;
    std::thread thread;

    Impl(Model m, Options o) : opt(std::move(o)), model(std::move(m)) {
        slots->limit = opt.max_connections_per_address;
        // The routes are added before the thread starts, so no lock is needed here.
        add_auth_routes(router);
        add_room_routes(router);
        add_contact_routes(router);
        add_task_routes(router);
        add_file_routes(router);
        add_account_routes(router);
        add_admin_routes(router);
        add_identity_routes(router);
        // Lets the call code run a function after a delay, on the network thread and with mu held;
        // f must therefore not lock mu again. The timer list is touched without a lock, so this
        // has to be called on the network thread.
        hub.calls.later = [this](std::chrono::milliseconds delay, std::function<void(Model&, Hub&)> f) {
            auto timer = std::make_shared<asio::steady_timer>(ioc, delay);
            std::erase_if(timers, [](auto& w) { return w.expired(); });
            timers.push_back(timer);
            // The handler holds the timer, because the list has only a weak pointer and destroying
            // the timer would cancel the wait.
            timer->async_wait([this, timer, f = std::move(f)](error_code ec) {
                // Set when close_all() cancels the timer; f is then dropped without being run.
                if (ec) return;
                std::lock_guard lock(mu);
                f(model, hub);
                changed.notify_all();
            });
        };
        // Started last, when all members exist. run() returns normally only once the work guard is
        // released; after an exception the loop enters run() again, which asio allows without a
        // restart.
        thread = std::thread([this] {
            for (;;) {
                try {
                    ioc.run();
                    return;
                } catch (const std::exception&) {
                    // A handler's fault must not take the service down; carry on.
                }
            }
        });
    }

    // Runs f on the network thread and waits for its result.
    template <class F>
    auto on_io(F f) {
        // Wrapped: asio would take a bare packaged_task as a completion token.
        auto task = std::make_shared<std::packaged_task<decltype(f())()>>(std::move(f));
        // Taken before the post, so this thread no longer touches the task once the network thread
        // may be running it.
        auto done = task->get_future();
        asio::post(ioc, [task] { (*task)(); });
        // Blocks until f has run, and rethrows here what f threw. Calling on_io() from the network
        // thread would wait for itself, and calling it with mu held hangs if f locks mu.
        return done.get();
    }

    std::string base() const {
        return std::string(tls ? "https" : "http") + "://" + opt.host_name + ":" + std::to_string(port.load());
    }

    // Keeps one accept pending at a time; each handler starts the next. The handler holds its own
    // acceptor, so after a restart it tests the one it belongs to and not the new one.
    void accept_next() {
        auto a = acceptor;
        a->async_accept([this, a](error_code ec, tcp::socket socket) {
            // The acceptor was closed: this chain ends here, and listen() starts a fresh one.
            if (ec == asio::error::operation_aborted || !a->is_open()) return;
            // Out of descriptors, say: the waiting connections are taken once some have closed.
            if (ec) return accept_later(a);
            serve(std::move(socket));
            accept_next();
        });
    }

    // Waits 100 ms before accepting again, so that an error that lasts does not turn into a busy
    // loop.
    void accept_later(const std::shared_ptr<tcp::acceptor>& a) {
        auto timer = std::make_shared<asio::steady_timer>(ioc, std::chrono::milliseconds(100));
        std::erase_if(timers, [](auto& w) { return w.expired(); });
        timers.push_back(timer);
        timer->async_wait([this, a, timer](error_code ec) {
            // If the service was stopped and started again during the wait, the new acceptor
            // already has its own chain; the comparison keeps the old one from starting a second.
            if (!ec && a == acceptor && a->is_open()) accept_next();
        });
    }

    void serve(tcp::socket socket) {
        error_code ec;
        auto from = socket.remote_endpoint(ec);
        // No endpoint means the client has already gone, and no slot means its address is at the
        // limit; both lead to the close below.
        auto slot = ec ? nullptr : take_slot(slots, from.address().to_string());
        if (!slot) {
            socket.close(ec);
            return;
        }
        // Small frames go out at once; tests and the client see no Nagle delay.
        socket.set_option(tcp::no_delay(true), ec);
        if (tls) {
            auto s = std::make_shared<HttpSession<TlsStream>>(*this, TlsStream(std::move(socket), *tls), std::move(slot));
            track(s);
            s->run();
        } else {
            auto s = std::make_shared<HttpSession<PlainStream>>(*this, PlainStream(std::move(socket)), std::move(slot));
            // Tracked before it runs, so that close_all() can reach the session from its first
            // step on.
            track(s);
            s->run();
        }
    }

    // Runs on the network thread. Each step is skipped once ec is set, so the message tells of the
    // first failure.
    Result<uint16_t> listen(uint16_t wanted) {
        if (acceptor) return Result<uint16_t>::fail("the service is already listening");
        auto a = std::make_shared<tcp::acceptor>(ioc);
        error_code ec;
        tcp::endpoint at(asio::ip::make_address(opt.listen_address, ec), wanted);
        if (ec) return Result<uint16_t>::fail("cannot listen on " + opt.listen_address + ": " + ec.message());
        a->open(at.protocol(), ec);
        // Lets a restart bind the same port while connections of the earlier run are still in
        // TIME_WAIT.
        if (!ec) a->set_option(asio::socket_base::reuse_address(true), ec);
        if (!ec) a->bind(at, ec);
        if (!ec) a->listen(asio::socket_base::max_listen_connections, ec);
        if (ec)
            return Result<uint16_t>::fail("cannot listen on " + opt.listen_address + ":" + std::to_string(wanted) + ": " +
                                          ec.message());
        // Set only after every step has worked, so a failed listen leaves the service free to try
        // again.
        acceptor = a;
        // Read back from the socket because a wanted port of 0 lets the system choose a free one.
        port = a->local_endpoint().port();
        accept_next();
        return Result<uint16_t>::ok(port);
    }

    // Shuts down in order: first the acceptor, so nothing new comes in, then the sessions, the
    // timers and the live connections. The model, scripts and logs stay, which is what lets the
    // service listen again.
    void close_all() {
        if (acceptor) {
            error_code ec;
            acceptor->close(ec);
            acceptor.reset();
        }
        for (auto& w : sessions)
            if (auto s = w.lock()) s->close();
        sessions.clear();
        for (auto& w : timers)
            if (auto t = w.lock()) t->cancel();
        timers.clear();
        std::map<uint64_t, std::shared_ptr<LiveConn>> gone;
        {
            std::lock_guard lock(mu);
            // Taken out under the lock but closed after it. mu is not recursive, so a close that
            // came back into live_closed() with the lock held would hang.
            gone.swap(hub.conns);
            hub.calls.calls.clear();  // every side is gone at once
        }
        for (auto& [id, c] : gone) c->close();
        // Wakes those waiting for the number of connections to reach 0.
        changed.notify_all();
    }

    // Host, called by the sessions on the network thread.
    asio::io_context& io() override { return ioc; }

    void track(std::weak_ptr<Closable> s) override {
        std::erase_if(sessions, [](auto& w) { return w.expired(); });
        sessions.push_back(std::move(s));
    }

    void log_request(const Request& r) override {
        std::lock_guard lock(mu);
        Request logged = r;
        logged.at = std::chrono::steady_clock::now();
        requests.push(std::move(logged), &Request::body);
        changed.notify_all();
    }

    // Each scripted reply is used once, oldest first. A used-up queue stays in the map, hence the
    // test for an empty one beside the test for a missing one.
    std::optional<Scripted> take_script(const std::string& endpoint) override {
        std::lock_guard lock(mu);
        auto it = scripts.find(endpoint);
        if (it == scripts.end() || it->second.empty()) return std::nullopt;
        Scripted s = std::move(it->second.front());
        it->second.pop_front();
        return s;
    }

    // Returns the id and not the account, as a pointer into the model must not be used after the
    // lock is released.
    std::optional<int32_t> token_account(const std::string& token) override {
        std::lock_guard lock(mu);
        Account* a = model.account_for_token(token);
        return a ? std::optional<int32_t>(a->id) : std::nullopt;
    }

    Reply dispatch(const Request& r) override {
        std::lock_guard lock(mu);
        // Rebuilt for each request from the live connections, so handlers see who is in which room
        // at this moment. Connections without a room are left out, and an account with two
        // connections in rooms gives two entries.
        model.present.clear();
        for (const auto& [id, conn] : hub.conns)
            if (conn->room) model.present.emplace_back(conn->account, *conn->room);
        // The public address, when set, takes the place of the one made from host name and port.
        Reply rep = router.dispatch(model, r, opt.public_base_url.empty() ? base() : opt.public_base_url);
        // Still under the same lock, so no other request can change the model between the reply
        // and its live messages.
        deliver(model, hub, rep);
        return rep;
    }

    bool stall_new() override { return stall_new_conns; }
    std::chrono::milliseconds idle_timeout() override { return opt.idle_timeout; }
    size_t max_queued_bytes() override { return opt.max_queued_bytes; }

    void left_while_held() override {
        std::lock_guard lock(mu);
        ++hung_up_while_held;
        changed.notify_all();
    }

    void live_opened(std::shared_ptr<LiveConn> c) override {
        std::lock_guard lock(mu);
        c->id = next_conn++;
        // Goes before open_connection(), so that the greeting is ahead of anything sent while the
        // connection is being opened.
        if (!greeting.empty()) c->send(greeting);
        open_connection(model, hub, std::move(c));
        changed.notify_all();
    }

    void live_frame(LiveConn& c, const std::string& text) override {
        std::lock_guard lock(mu);
        // Logged first, but mu is held until the frame has been handled, so a test that sees the
        // frame in the log also sees what it did to the model.
        frames.push(ClientFrame{c.id, chat_id(c.account), text}, &ClientFrame::text);
        client_frame(model, hub, c, text);
        changed.notify_all();
    }

    void live_closed(uint64_t id) override {
        std::lock_guard lock(mu);
        close_connection(model, hub, id);
        changed.notify_all();
    }

    // Call with mu held, as it reads the hub.
    std::shared_ptr<LiveConn> find(uint64_t id) {
        auto it = hub.conns.find(id);
        return it == hub.conns.end() ? nullptr : it->second;
    }

    template <class Log, class Pred>
    auto wait_in(const Log& log, const Pred& match, Ms timeout) const {
        using T = typename Log::value_type;
        // Callers pass the log by reference without a lock; its entries are read only from here
        // on, under mu.
        std::unique_lock lock(mu);
        std::optional<T> found;
        // The test runs once before any waiting, so an entry already in the log is returned at
        // once; call clear_log() first to wait for a new one. On a timeout the result is empty.
        // match runs with mu held and must not call a Service method that locks it.
        changed.wait_for(lock, timeout, [&] {
            for (auto& e : log)
                if (match(e)) return found = e, true;
            return false;
        });
        return found;
    }

    // Call with mu held. The result is a copy, so it can be used after the lock is released.
    std::vector<ConnectionInfo> connection_list() const {
        std::vector<ConnectionInfo> out;
        for (auto& [id, c] : hub.conns) out.push_back(ConnectionInfo{id, chat_id(c->account), c->joined, c->room});
        return out;
    }
};

Service::Service(Model model, Options options) : impl_(std::make_unique<Impl>(std::move(model), std::move(options))) {}

// The order is needed: stop() still uses the running network thread, releasing the work guard then
// lets run() return, and only after that can the join end.
Service::~Service() {
    stop();
    impl_->work.reset();
    impl_->thread.join();
}

Result<uint16_t> Service::start(uint16_t port) {
    Impl& s = *impl_;
    // Naming either file asks for TLS, so a certificate without its key gives an error instead of
    // a plain HTTP service.
    if (!s.opt.cert_file.empty() || !s.opt.key_file.empty()) {
        asio::ssl::context ctx(asio::ssl::context::tls_server);
        error_code ec;
        ctx.use_certificate_chain_file(s.opt.cert_file, ec);
        if (ec) return Result<uint16_t>::fail("cannot use the certificate " + s.opt.cert_file + ": " + ec.message());
        ctx.use_private_key_file(s.opt.key_file, asio::ssl::context::pem, ec);
        if (ec) return Result<uint16_t>::fail("cannot use the key " + s.opt.key_file + ": " + ec.message());
        // Put in place on the network thread, where serve() reads it, and before listen() can
        // accept a connection.
        s.on_io([&] {
            s.tls.emplace(std::move(ctx));
            return 0;
        });
    }
    return s.on_io([&] { return s.listen(port); });
}

void Service::stop() {
    impl_->on_io([this] {
        impl_->close_all();
        return 0;
    });
}

// Comes back on the port used last, with the same model, logs and TLS setup. If the service never
// listened the port is 0 and the system chooses one.
Result<uint16_t> Service::restart() {
    uint16_t p = impl_->port;
    stop();
    return impl_->on_io([&] { return impl_->listen(p); });
}

uint16_t Service::port() const { return impl_->port; }
std::string Service::base_url() const { return impl_->base(); }

// Puts the route in front of the built-in ones. The lock is needed because dispatch() reads the
// routes under mu.
void Service::add_route(Route route) {
    std::lock_guard lock(impl_->mu);
    impl_->router.add_first(std::move(route));
}

void Service::script_next(const std::string& endpoint, Scripted reply) {
    std::lock_guard lock(impl_->mu);
    impl_->scripts[endpoint].push_back(std::move(reply));
}

void Service::clear_scripts() {
    std::lock_guard lock(impl_->mu);
    impl_->scripts.clear();
}

// True means the connection was found, not that the client has received the frame.
bool Service::push(uint64_t connection, const std::string& frame) {
    return impl_->on_io([&] {
        std::lock_guard lock(impl_->mu);
        auto c = impl_->find(connection);
        if (c) c->send(frame);
        return c != nullptr;
    });
}

// Counts connections, not users: an account with two open connections gets the frame twice and the
// result is 2.
size_t Service::push_user(const std::string& chat_user_id, const std::string& frame) {
    return impl_->on_io([&] {
        std::lock_guard lock(impl_->mu);
        size_t n = 0;
        for (auto& [id, c] : impl_->hub.conns)
            if (chat_id(c->account) == chat_user_id) c->send(frame), ++n;
        return n;
    });
}

// Leaves the hub under the lock and closes outside it, for the same reason as close_all(). When
// this returns true the connection is already out of the list.
bool Service::drop(uint64_t connection) {
    return impl_->on_io([&] {
        std::shared_ptr<LiveConn> c;
        {
            std::lock_guard lock(impl_->mu);
            c = impl_->find(connection);
            if (c) close_connection(impl_->model, impl_->hub, connection);
            impl_->changed.notify_all();
        }
        if (c) c->close();
        return c != nullptr;
    });
}

void Service::stall_new(bool on) { impl_->stall_new_conns = on; }

// Affects only connections opened afterwards; an empty frame turns the greeting off.
void Service::greet_new(std::string frame) {
    std::lock_guard lock(impl_->mu);
    impl_->greeting = std::move(frame);
}

bool Service::stall(uint64_t connection, bool on) {
    return impl_->on_io([&] {
        std::lock_guard lock(impl_->mu);
        auto c = impl_->find(connection);
        if (c) c->stall(on);
        return c != nullptr;
    });
}

std::vector<Request> Service::requests() const {
    std::lock_guard lock(impl_->mu);
    return impl_->requests.copy();
}

std::vector<ClientFrame> Service::frames() const {
    std::lock_guard lock(impl_->mu);
    return impl_->frames.copy();
}

std::vector<ConnectionInfo> Service::connections() const {
    std::lock_guard lock(impl_->mu);
    return impl_->connection_list();
}

// Also clears the call records, but not the count of clients that hung up while held.
void Service::clear_log() {
    std::lock_guard lock(impl_->mu);
    impl_->requests.clear();
    impl_->frames.clear();
    impl_->hub.calls.diags.clear();
}

std::optional<Request> Service::wait_request(const std::function<bool(const Request&)>& match, Ms timeout) const {
    return impl_->wait_in(impl_->requests.entries(), match, timeout);
}

// Compares the path without its query, and exactly: "/rooms" does not match "/rooms/1".
std::optional<Request> Service::wait_request(const std::string& method, const std::string& path, Ms timeout) const {
    return wait_request([&](const Request& r) { return r.method == method && r.path == path; }, timeout);
}

std::optional<ClientFrame> Service::wait_frame(const std::function<bool(const ClientFrame&)>& match,
                                               Ms timeout) const {
    return impl_->wait_in(impl_->frames.entries(), match, timeout);
}

std::optional<ClientFrame> Service::wait_frame_type(const std::string& type, Ms timeout) const {
    return wait_frame(
        [&](const ClientFrame& f) {
            // Parsed without exceptions: a frame that is not JSON gives a value that is no object
            // and is passed over. A missing "type" reads as null, which equals no string.
            json j = json::parse(f.text, nullptr, false);
            return j.is_object() && j.value("type", json()) == type;
        },
        timeout);
}

std::vector<CallDiagRecord> Service::call_diags() const {
    std::lock_guard lock(impl_->mu);
    return impl_->hub.calls.diags;
}

std::optional<CallDiagRecord> Service::wait_call_diag(const std::function<bool(const CallDiagRecord&)>& match,
                                                      Ms timeout) const {
    return impl_->wait_in(impl_->hub.calls.diags, match, timeout);
}

std::optional<ConnectionInfo> Service::wait_connection(const std::function<bool(const ConnectionInfo&)>& match,
                                                       Ms timeout) const {
    // Has its own wait instead of wait_in() because there is no standing log of connections: the
    // list is built anew for each test.
    std::unique_lock lock(impl_->mu);
    std::optional<ConnectionInfo> found;
    impl_->changed.wait_for(lock, timeout, [&] {
        for (auto& c : impl_->connection_list())
            if (match(c)) return found = c, true;
        return false;
    });
    return found;
}

// The count runs over the whole life of the service, so a test that needs one more must ask for
// the earlier total plus one.
bool Service::wait_hung_up_while_held(size_t count, Ms timeout) const {
    std::unique_lock lock(impl_->mu);
    return impl_->changed.wait_for(lock, timeout, [&] { return impl_->hung_up_while_held >= count; });
}

// Waits for exactly this number, not at least it. A number that is reached and left again before
// the waiter wakes can be missed.
bool Service::wait_connections(size_t count, Ms timeout) const {
    std::unique_lock lock(impl_->mu);
    return impl_->changed.wait_for(lock, timeout, [&] { return impl_->hub.conns.size() == count; });
}

// f runs with mu held, so it must not call other methods of the service that lock it, and pointers
// into the model should not be kept after it returns.
void Service::with_model(const std::function<void(Model&)>& f) {
    std::lock_guard lock(impl_->mu);
    f(impl_->model);
}

// Issues the token directly in the model, with no password and no request, so nothing appears in
// the request log. An unknown user name gives an empty string.
std::string Service::sign_in(const std::string& username) {
    std::lock_guard lock(impl_->mu);
    Account* a = impl_->model.find_username(username);
    return a ? impl_->model.issue_token(a->id) : std::string();
}

}  // namespace local_service
