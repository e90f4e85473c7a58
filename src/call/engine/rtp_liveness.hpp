// Whether the peer's audio is arriving. The stack reports no state change
// when a working path goes dead (consent checks are off in its ICE agent),
// so a stretch without incoming RTP stands for a lost connection, and RTP
// flowing again for its return.
#pragma once
#include "call/engine/peer.hpp"
#include "call/engine/recovery.hpp"

#include <chrono>
#include <cstdint>
#include <optional>

namespace tarnwick::call::engine {

inline constexpr std::chrono::milliseconds rtp_quiet_limit{2000};

struct RtpLiveness {
    std::uint64_t seen = 0;             // the received count at the last look
    std::optional<Instant> last_moved;  // absent before the first packet
    bool quiet = false;

    // One look at the received count: Disconnected when it has stood still
    // for the limit, Connected when it moves again after that.
    std::optional<PcState> observe(std::uint64_t received, Instant now);
    // The connection was just made (again): the quiet stretch counts from now.
    void rearm(Instant now);
};

}  // namespace tarnwick::call::engine
