// Voice calls on the live connection: the service rings the callee, relays
// accept, refusal, hang-up and signals between the two sides, answers busy,
// ends a call nobody answers within the ring time, and ends a call whose side
// lost its connection and did not come back within the grace time. Every
// CallDiag a client sends is kept for the tests. Runs with the model lock
// held, like the rest of the live table.
#pragma once

#include "model.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace local_service {

struct Hub;
class LiveConn;

struct CallDiagRecord {
    std::string user;  // chat user id of the sender
    std::string call_id;
    std::string event;
    json data;
};

struct LiveCall {
    std::string id;
    uint64_t serial = 0;  // tells a timer whether its call is still the one it was set for
    int32_t caller = 0;
    int32_t callee = 0;
    std::optional<uint64_t> caller_conn;
    std::optional<uint64_t> callee_conn;  // the connection that accepted
    bool accepted = false;
    std::chrono::steady_clock::time_point accepted_at{};  // the call's line gives its length from here
    bool caller_heard_accept = false;  // false when the caller was away as it came
    // A side whose connection went; the call waits for its CallResume.
    std::map<int32_t, uint64_t> away;  // account -> serial of its grace timer
};

struct CallDesk {
    std::map<std::string, LiveCall> calls;
    std::vector<CallDiagRecord> diags;
    uint64_t next_serial = 1;
    // Runs `f` after `delay` on the network thread with the model lock held;
    // set by the Service.
    std::function<void(std::chrono::milliseconds, std::function<void(Model&, Hub&)>)> later;
};

using LiveHandler = std::function<void(Model&, Hub&, LiveConn&, const json&)>;

// The rows of the live table for the call messages.
std::map<std::string, LiveHandler> call_handlers();

// The connection is gone: calls bound to it wait for the side to come back.
void call_connection_closed(Model& m, Hub& hub, uint64_t id, int32_t account);

}  // namespace local_service
