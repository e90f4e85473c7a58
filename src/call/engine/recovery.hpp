// call::engine::Recovery: when a session resends its unanswered offer,
// restarts ICE on a lost connection, or gives up. The rules are pure: they
// take the instant to judge by and say what to do; the session carries out
// the step. Only the caller resends and restarts; both roles give up.
#pragma once
#include "call/engine/peer.hpp"
#include "call/role.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <optional>

namespace tarnwick::call::engine {

using Instant = std::chrono::steady_clock::time_point;

inline constexpr std::chrono::seconds offer_resend_after{8};
inline constexpr std::uint32_t offer_resend_limit = 3;
inline constexpr std::chrono::seconds restart_after_loss{2};
inline constexpr std::chrono::seconds restart_gap{5};
inline constexpr std::chrono::seconds give_up_after{30};

struct Recovery {
    std::optional<Instant> lost_since;
    // After a failed try, four seconds before it, so the next tick tries again.
    std::optional<Instant> last_restart;
    std::optional<Instant> offer_sent_at;  // the first offer or a resend; not a restart
    std::uint32_t restarts = 0;            // since the connection was last up
    std::uint32_t offer_resends = 0;       // by the timer; never reset
    // When the call was answered here, until its first connection: a call
    // with no usable path never reports a loss, so this gives it up too.
    std::optional<Instant> answered_at;
    bool ever_connected = false;
};

enum class RecoveryStep { None, ResendOffer, RestartIce, GiveUp };

// One peer-connection state. The data of "recovered" when a loss ended.
std::optional<nlohmann::json> on_peer_state(Recovery& r, PcState state, Instant now);

// The session has applied the peer's description: the call is answered.
void on_answered(Recovery& r, Instant now);

// One tick of the session's timer. A resend is counted here.
RecoveryStep on_tick(Recovery& r, Role role, bool answered, Instant now);

// The live connection to the service came back.
RecoveryStep on_socket_back(const Recovery& r, Role role, bool answered);

// Stamps a try at restarting; returns the stamp to put back when it fails.
Instant begin_restart(Recovery& r, Instant now);

}  // namespace tarnwick::call::engine
