/*
 * Loss and recovery times gathered from peer states in one Recovery record decide the step that a
 * tick or a returning socket calls for. Choosing a restart stamps nothing, so begin_restart must
 * run when it is carried out, or the gap between restarts is lost.
 */
#include "call/engine/recovery.hpp"

namespace tarnwick::call::engine {

std::optional<nlohmann::json> on_peer_state(Recovery& r, PcState state, Instant now) {
    if (state == PcState::Disconnected || state == PcState::Failed) {
        // Disconnected followed by Failed is one loss, timed from the first.
        if (!r.lost_since) r.lost_since = now;
        return std::nullopt;
    }
    if (state != PcState::Connected) return std::nullopt;
    r.ever_connected = true;
    std::optional<nlohmann::json> recovered;
    if (r.lost_since) {
        const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(now - *r.lost_since);
        // Clamped because a negative count would wrap to a huge unsigned value.
        recovered = nlohmann::json{{"after_ms", std::uint64_t(std::max<std::int64_t>(0, after.count()))},
                                   {"restarts", r.restarts}};
    }
    r.lost_since.reset();
    r.last_restart.reset();
    r.offer_sent_at.reset();
    r.restarts = 0;
    return recovered;
}

void on_answered(Recovery& r, Instant now) {
    if (!r.answered_at) r.answered_at = now;
}

RecoveryStep on_tick(Recovery& r, Role role, bool answered, Instant now) {
    const bool caller = role == Role::Caller;
    if (!r.ever_connected && r.answered_at && now - *r.answered_at >= give_up_after) return RecoveryStep::GiveUp;
    if (!r.lost_since) {
        if (caller && !answered && r.offer_sent_at && now - *r.offer_sent_at >= offer_resend_after &&
            r.offer_resends < offer_resend_limit) {
            ++r.offer_resends;
            return RecoveryStep::ResendOffer;
        }
        return RecoveryStep::None;
    }
    if (now - *r.lost_since >= give_up_after) return RecoveryStep::GiveUp;
    // With restarts stamped on time, a loss at 0 s allows tries from 2, 7, 12 s and so on until
    // giving up at 30.
    if (caller && answered && now - *r.lost_since >= restart_after_loss &&
        (!r.last_restart || now - *r.last_restart >= restart_gap)) {
        return RecoveryStep::RestartIce;
    }
    return RecoveryStep::None;
}

RecoveryStep on_socket_back(const Recovery& r, Role role, bool answered) {
    if (role != Role::Caller) return RecoveryStep::None;
    // Not counted against offer_resend_limit, unlike the timer's resends.
    if (!answered) return RecoveryStep::ResendOffer;
    if (r.lost_since) return RecoveryStep::RestartIce;
    return RecoveryStep::None;
}

Instant begin_restart(Recovery& r, Instant now) {
    ++r.restarts;
    r.last_restart = now;
    // Against the 5 s restart_gap, this stamp allows another try after 1 s.
    return now - std::chrono::seconds(4);
}

}  // namespace tarnwick::call::engine
