// The live connection's side of the service: the registry of open WebSocket
// connections (the hub) and the table of client messages with their answers.
// Runs on the service's network thread with the model lock held; sending only
// queues frames on the connection, it never blocks or takes a lock.
#pragma once

#include "calls.hpp"
#include "json_text.hpp"
#include "model.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace local_service {

// What the hub knows of one connection; the WebSocket session implements it.
class LiveConn {
public:
    virtual ~LiveConn() = default;
    virtual void send(std::string frame) = 0;  // one text frame, queued in order
    virtual void close() = 0;                  // abrupt: the socket goes, no Close frame
    virtual void stall(bool on) = 0;           // stop (or resume) reading and answering
    // Closes once what is queued has gone out, reading nothing more.
    virtual void end() { close(); }

    uint64_t id = 0;
    int32_t account = 0;
    std::string address;             // the client's
    bool joined = false;             // sent Join: counts as present
    std::optional<int32_t> room;     // the room this connection has joined
};

struct Hub {
    std::map<uint64_t, std::shared_ptr<LiveConn>> conns;
    CallDesk calls;

    void send(LiveConn& c, const json& msg) { c.send(json_text(msg)); }
    void to_account(int32_t account, const json& msg);
    void to_room(int32_t room, const json& msg);
    void to_joined(const json& msg, uint64_t except = 0);
    // Each (account, message) to every connection of that account, in order.
    void deliver(const std::vector<std::pair<int32_t, json>>& pushes);
    bool present(int32_t account, uint64_t except = 0) const;
};

// A new connection of a signed-in account: registers it and greets it.
void open_connection(Model& m, Hub& hub, std::shared_ptr<LiveConn> c);
// One text frame from the client. Frames that do not read are ignored.
void client_frame(Model& m, Hub& hub, LiveConn& c, const std::string& text);
// The connection is gone; tells the others when its user is no longer present.
void close_connection(Model& m, Hub& hub, uint64_t id);
// Takes every connection of the account out of the room (a kick); the room
// hears that the user left.
void evict(Hub& hub, int32_t room, int32_t account);
// The account is gone: its connections are closed once what they were sent has gone out.
void end_account(Model& m, Hub& hub, int32_t account);

}  // namespace local_service
