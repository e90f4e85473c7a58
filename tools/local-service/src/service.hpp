// local_service::Service: the in-memory chat service on a real socket, and
// the test hand that the client's tests drive it with.
//
// One listener on 127.0.0.1 (or the address Options give) serves HTTP/1.1
// (the REST routes of routes.hpp) and the WebSocket at /ws?token=... on the
// same port, plain or, with a certificate and key in Options, TLS.
// Everything runs on one network thread owned by the Service; every call
// below may be made from any thread.
//
// Test hand, in the order a test usually needs it:
//   Service svc(model);  auto port = svc.start();   // 0 picks a free port
//   svc.base_url()                                   // "http://127.0.0.1:PORT"
//   svc.sign_in("ada")                               // a session token, no HTTP
//   svc.script_next("POST /login", {.status = 503, .body = "..."});
//       the next request to that endpoint gets this reply instead of the
//       route's: a status and body, a delay, a broken body (fewer bytes than
//       promised, then the socket closes), a socket closed without answer, or
//       the route's reply late or throttled (a body trickling out).
//       "GET /ws" scripts the answer to the next WebSocket upgrade.
//   svc.push(conn_id, frame) / svc.push_user("db-1", frame)   // any text frame
//   svc.drop(conn_id)   closes the socket abruptly (no Close frame)
//   svc.stall(conn_id)  stops reading and answering (silence), stall(id, false) resumes;
//       a stalled connection still notices the peer resetting it
//   svc.stall_new(true) every live connection opened from now on starts
//       stalled, never reading a byte (a peer that never reads); false ends it
//   svc.greet_new(frame) every live connection opened from now on is sent
//       `frame` at once, before it reads anything; an empty frame ends it
//   svc.stop(); svc.restart();   // restart listens on the same port again
//   svc.requests(), svc.frames(), svc.connections()   // the logs, oldest first
//   svc.wait_request("POST", "/login", 2s), svc.wait_frame_type("Chat", 2s),
//   svc.wait_connection(pred, 2s), svc.wait_connections(n, 2s),
//   svc.wait_hung_up_while_held(n, 2s) (peers that left during a scripted delay)
//       block on a condition variable until the log holds a match (searched
//       from the start of the log, so nothing is missed) or the time is up.
//   svc.call_diags(), svc.wait_call_diag(pred, 2s)   // every CallDiag received, oldest first
//   svc.with_model([](Model& m) { ... })   // read or change the data, locked
#pragma once

#include "calls.hpp"
#include "model.hpp"
#include "result.hpp"
#include "routes.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace local_service {

struct Options {
    std::string cert_file;        // PEM; with key_file, the service speaks https and wss
    std::string key_file;
    std::string host_name = "127.0.0.1";  // the host in base_url(); "localhost" to match a certificate
    std::string listen_address = "127.0.0.1";  // another for clients on another network
    std::string public_base_url;  // what /auth/locate answers; default: this service's own base
    // An HTTP connection that sends no whole request for this long is closed.
    std::chrono::milliseconds idle_timeout{std::chrono::seconds(120)};
    // Connections open at once from one address; more are closed on arrival.
    size_t max_connections_per_address = 256;
    // Bytes waiting to go out to one live connection; past them it is closed.
    size_t max_queued_bytes = size_t{16} << 20;
};

struct Scripted {
    unsigned status = 200;
    std::string body{};
    std::string content_type = "application/json";
    std::chrono::milliseconds delay{0};
    bool broken_body = false;   // promise more bytes than are sent, then close
    bool close_socket = false;  // close without any answer
    // The route's own reply in place of status, body and type: with `delay`
    // or a throttle, a real answer that is slow.
    bool route_reply = false;
    // Throttled: the body goes `chunk` bytes at a time with `pause` between
    // (after the head and the first chunk); 0 sends it whole.
    size_t chunk = 0;
    std::chrono::milliseconds pause{0};
};

struct ClientFrame {
    uint64_t connection = 0;
    std::string user;  // chat user id of the connection
    std::string text;
};

struct ConnectionInfo {
    uint64_t id = 0;
    std::string user;  // chat user id
    bool joined = false;
    std::optional<int32_t> room;
};

class Service {
public:
    explicit Service(Model model, Options options = {});
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    Result<uint16_t> start(uint16_t port = 0);
    void stop();                  // closes the listener and every connection; keeps the data
    Result<uint16_t> restart();   // stop, then start on the same port
    uint16_t port() const;
    std::string base_url() const;

    // Extra endpoints for a test or a later feature; checked before the built-in ones.
    void add_route(Route route);

    void script_next(const std::string& endpoint, Scripted reply);  // "METHOD /path"
    void clear_scripts();
    bool push(uint64_t connection, const std::string& frame);
    size_t push_user(const std::string& chat_user_id, const std::string& frame);
    bool drop(uint64_t connection);
    bool stall(uint64_t connection, bool on = true);
    void stall_new(bool on = true);
    void greet_new(std::string frame);

    std::vector<Request> requests() const;
    std::vector<ClientFrame> frames() const;
    std::vector<ConnectionInfo> connections() const;
    void clear_log();

    using Ms = std::chrono::milliseconds;
    std::optional<Request> wait_request(const std::function<bool(const Request&)>& match, Ms timeout) const;
    std::optional<Request> wait_request(const std::string& method, const std::string& path, Ms timeout) const;
    std::optional<ClientFrame> wait_frame(const std::function<bool(const ClientFrame&)>& match, Ms timeout) const;
    std::optional<ClientFrame> wait_frame_type(const std::string& type, Ms timeout) const;
    std::vector<CallDiagRecord> call_diags() const;
    std::optional<CallDiagRecord> wait_call_diag(const std::function<bool(const CallDiagRecord&)>& match,
                                                 Ms timeout) const;
    std::optional<ConnectionInfo> wait_connection(const std::function<bool(const ConnectionInfo&)>& match,
                                                  Ms timeout) const;
    bool wait_connections(size_t count, Ms timeout) const;  // exactly `count` open
    // At least `count` peers hung up while a scripted delay held their answer.
    bool wait_hung_up_while_held(size_t count, Ms timeout) const;

    void with_model(const std::function<void(Model&)>& f);
    std::string sign_in(const std::string& username);  // empty when no such account

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace local_service
