#include "call/engine/watch.hpp"

#include <algorithm>
#include <cmath>

namespace tarnwick::call::engine {

void Watch::tick(const Diag& diag, Shared& shared, const TypeCounts& remote_types) {
    ++ticks;
    peak = std::max(peak, shared.stats->mic_peak.exchange(0));
    if (ticks % 10 == 0) diag("stats", report(shared, remote_types, false));
}

nlohmann::json Watch::report(Shared& shared, const TypeCounts& remote_types, bool final) {
    const auto& s = *shared.stats;
    const std::array<std::uint64_t, 6> now{s.mic_samples.load(),      s.sent.load(),
                                           s.received.load(),         s.underrun_samples.load(),
                                           s.decode_errors.load(),    s.speaker_callbacks.load()};
    std::array<std::uint64_t, 6> delta = now;
    if (last_report) {
        for (std::size_t i = 0; i < now.size(); ++i) delta[i] = now[i] >= (*last_report)[i] ? now[i] - (*last_report)[i] : 0;
    }
    last_report = now;
    const std::uint32_t taken = std::exchange(peak, 0);
    double db = -96.0;
    if (taken != 0) db = std::round(20.0 * std::log10(taken * 0.000030517578125) * 10.0) / 10.0;
    std::size_t queued = 0;
    {
        std::lock_guard lock(shared.playout_mutex);
        queued = shared.playout.size();
    }
    nlohmann::json remote = nlohmann::json::object();
    for (const auto& [type, count] : remote_types) remote[type] = count;
    return {{"seconds", ticks},
            {"final", final},
            {"mic_samples", delta[0]},
            {"mic_peak_db", db},
            {"muted", shared.muted.load()},
            {"sent", delta[1]},
            {"send_errors", s.send_errors.load()},
            {"received", delta[2]},
            {"underrun_ms", delta[3] / 48},
            {"decode_errors", delta[4]},
            {"speaker_callbacks", delta[5]},
            {"queue_ms", queued / 48},
            {"reopens", std::min<std::uint32_t>(reopens, 3)},
            {"remote_candidates", remote}};
}

}  // namespace tarnwick::call::engine
