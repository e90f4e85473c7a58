// call::engine::Link: whether the call has a working path, judged from the
// states of its peer connections, and what the interface is told of it. A
// restart builds a new peer connection while the last connected one may
// still carry the call, so no one connection's state is the call's: the
// interface hears of a change of the call's own state only.
#pragma once
#include "call/call_event.hpp"
#include "call/engine/peer.hpp"

#include <optional>

namespace tarnwick::call::engine {

struct Link {
    bool peer_connected = false;  // the stack reported the current peer connection connected
    bool up = false;              // the call has a working path, as far as the session knows
};

// Which peer connection a path report due now describes.
enum class PathFrom { None, Current, Previous };

struct LinkStep {
    bool counts = true;   // the state goes on to the recovery rule
    bool rearm = false;   // the packet watch counts its quiet from now
    bool lost = false;    // the call's path was just lost
    PathFrom path = PathFrom::None;
    std::optional<CallEvent> tell;  // Connected or Unstable, on a change only
};

// One state of the current peer connection: from the stack, or told by the
// packet count (`from_media`). `previous_held`: a restart is under way and
// the last connected peer connection is kept meanwhile.
LinkStep on_link_state(Link& link, PcState state, bool from_media, bool previous_held);

// A new peer connection takes over negotiation.
inline void on_new_peer(Link& link) { link.peer_connected = false; }

}  // namespace tarnwick::call::engine
