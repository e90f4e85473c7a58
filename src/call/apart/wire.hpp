// The lines a call's media process and the window's process exchange over
// their socket: one JSON object a line. The window sends the call's start,
// then its engine commands; the media process sends the engine's events,
// its signals for the peer, its diagnostics, and "done" once the engine has
// returned.
#pragma once
#include <nlohmann/json.hpp>

#include <string>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "call/call_event.hpp"
#include "call_signal/engine_command.hpp"
#include "call_signal/ice_server.hpp"
#include "call/role.hpp"

namespace tarnwick::call::apart {

struct Start {
    Role role = Role::Caller;
    std::vector<IceServer> ice_servers;
    std::string call_id;
    bool operator==(const Start&) const = default;
};

// What the window's side sends: the start first, then commands.
using ToMedia = std::variant<Start, engine::EngineCommand>;

struct Signal {
    std::string kind;
    nlohmann::json data;
    bool operator==(const Signal&) const = default;
};
struct Diag {
    std::string event;
    nlohmann::json data;
    bool operator==(const Diag&) const = default;
};
struct Done {
    bool operator==(const Done&) const = default;
};

// What the media process sends.
using FromMedia = std::variant<CallEvent, Signal, Diag, Done>;

// One line each, without its newline.
std::string line_of(const ToMedia& message);
std::string line_of(const FromMedia& message);

// The reader's complaint when a line is none of these.
Result<ToMedia> read_to_media(const std::string& line);
Result<FromMedia> read_from_media(const std::string& line);

}  // namespace tarnwick::call::apart
