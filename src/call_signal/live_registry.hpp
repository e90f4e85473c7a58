// The live-call registry: which call's engine runs (LIVE) and the call
// signals that arrived before their engine (HELD, at most 256). The live
// connection routes the service's call messages through here before the
// application sees them. Locks are taken LIVE first, then HELD, briefly;
// nothing here waits for the network.
#pragma once
#include "call_signal/engine_command.hpp"
#include "base/channel.hpp"
#include "protocol/server_message.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::call {

using CommandSender = Sender<engine::EngineCommand>;

struct Live {
    std::string call_id;
    CommandSender cmd_tx;
};

struct HeldSignal {
    std::string call_id;
    std::string kind;
    nlohmann::json data;
};

inline constexpr std::size_t held_limit = 256;

struct LiveSlot {
    std::mutex mutex;
    std::optional<Live> live;
};
struct HeldList {
    std::mutex mutex;
    std::vector<HeldSignal> signals;  // in arrival order
};
extern LiveSlot LIVE;
extern HeldList HELD;

// Turns one received signal into a command: "ice" gives Ice, any other kind
// with an object holding a text "sdp" gives Sdp; anything else is ignored.
void feed(const CommandSender& tx, const std::string& kind, const nlohmann::json& data);

// Makes `call_id` the live call, first feeding it the signals held for it.
void register_live(const std::string& call_id, CommandSender tx);

// Acts on call messages only: a call ended, declined or answered elsewhere
// hangs up its engine when live; those and a busy answer drop its held
// signals; a signal goes to its live engine or is held.
void on_server_message(const protocol::ServerMessage& message);

std::optional<std::string> live_call_id();

// Tells the live call's engine the connection is back.
void socket_rejoined();

}  // namespace tarnwick::call
