// The service's ICE servers in the form webrtcbin takes them: one STUN URL
// for its "stun-server" property and every TURN URL, with its credentials,
// for "add-turn-server". The W3C form "stun:host:port" becomes
// "stun://host:port"; "turn:host:port?transport=tcp" with its user becomes
// "turn://user:credential@host:port?transport=tcp".
#pragma once
#include "call_signal/ice_server.hpp"

#include <optional>
#include <string>
#include <vector>

namespace tarnwick::call::engine {

struct StackServers {
    std::optional<std::string> stun;  // the first STUN URL; the stack takes one
    std::vector<std::string> turn;
    // The relay protocol of the first TURN URL ("udp", "tcp" or "tls"); the
    // stack's statistics do not say which one a relay candidate used.
    std::string relay_protocol;
};

StackServers stack_servers(const std::vector<IceServer>& servers);

}  // namespace tarnwick::call::engine
