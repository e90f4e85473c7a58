// call::engine::EngineCommand: a command to one call's engine, on a channel
// with several senders (the handle, the live-call registry).
#pragma once
#include <nlohmann/json.hpp>

#include <string>
#include <variant>

namespace tarnwick::call::engine {

struct EngineCommand {
    struct Sdp {
        std::string kind;  // the signal kind
        std::string sdp;
        bool operator==(const Sdp&) const = default;
    };
    struct Ice {
        nlohmann::json candidate;  // exactly as the peer sent it
        bool operator==(const Ice&) const = default;
    };
    struct Mute {
        bool muted = false;
        bool operator==(const Mute&) const = default;
    };
    struct SocketBack {
        bool operator==(const SocketBack&) const = default;
    };
    struct Hangup {
        bool operator==(const Hangup&) const = default;
    };
    std::variant<Sdp, Ice, Mute, SocketBack, Hangup> kind;
    bool operator==(const EngineCommand&) const = default;
};

}  // namespace tarnwick::call::engine
