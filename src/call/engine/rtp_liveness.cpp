#include "call/engine/rtp_liveness.hpp"

namespace tarnwick::call::engine {

std::optional<PcState> RtpLiveness::observe(std::uint64_t received, Instant now) {
    if (received != seen) {
        seen = received;
        last_moved = now;
        if (quiet) {
            quiet = false;
            return PcState::Connected;
        }
        return std::nullopt;
    }
    if (!quiet && last_moved && now - *last_moved >= rtp_quiet_limit) {
        quiet = true;
        return PcState::Disconnected;
    }
    return std::nullopt;
}

void RtpLiveness::rearm(Instant now) {
    if (!last_moved) return;
    last_moved = now;
    quiet = false;
}

}  // namespace tarnwick::call::engine
