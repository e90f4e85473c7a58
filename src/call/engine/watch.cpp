#include "call/engine/watch.hpp"

#include <algorithm>
#include <cmath>

#include "base/log.hpp"
#include "call/audio/release.hpp"

namespace tarnwick::call::engine {

Result<std::unique_ptr<audio::AudioIo>> AudioSlot::open_for(const std::shared_ptr<Shared>& shared) {
    if (!open) return fail("no audio devices");
    auto gate = std::make_shared<std::atomic<bool>>(true);
    auto [mic, speaker] = callbacks(shared);
    auto opened = open(
        [gate, mic = std::move(mic)](std::span<const std::int16_t> samples) {
            if (gate->load()) mic(samples);
        },
        [gate, speaker = std::move(speaker)](std::span<std::int16_t> block) {
            if (gate->load()) speaker(block);
            else std::fill(block.begin(), block.end(), std::int16_t{0});
        });
    if (opened) live = std::move(gate);
    return opened;
}

void AudioSlot::release() {
    if (live) live->store(false);
    live.reset();
    if (!audio::release_within(std::move(streams), close_limit))
        log::get("call")->warn("call: the sound device took longer than {} ms to close; left closing",
                               close_limit.count());
    streams.reset();
}

void Watch::tick(const Diag& diag, const std::shared_ptr<Shared>& shared, AudioSlot& audio,
                 const TypeCounts& remote_types) {
    ++ticks;
    const auto& stats = *shared->stats;
    const std::uint64_t mic = stats.mic_callbacks.load();
    const std::uint64_t speaker = stats.speaker_callbacks.load();
    const std::uint32_t taken = shared->stats->mic_peak.exchange(0);
    peak = std::max(peak, taken);

    const bool mic_still = mic == last_mic_callbacks;
    mic_stalled = mic_still ? mic_stalled + 1 : 0;
    speaker_stalled = speaker == last_speaker_callbacks ? speaker_stalled + 1 : 0;
    silent = (taken != 0 || mic_still) ? 0 : silent + 1;
    last_mic_callbacks = mic;
    last_speaker_callbacks = speaker;

    if (silent == silent_ticks) diag("mic_zero", {{"seconds", silent_ticks}});
    handle_stall(diag, shared, audio);
    if (ticks % 10 == 0) diag("stats", report(*shared, remote_types, false));
}

void Watch::handle_stall(const Diag& diag, const std::shared_ptr<Shared>& shared, AudioSlot& audio) {
    const char* reason = mic_stalled >= stall_ticks       ? "mic_stalled"
                         : speaker_stalled >= stall_ticks ? "speaker_stalled"
                                                          : nullptr;
    if (!reason) return;
    if (reopens < reopen_limit) {
        const bool fallback = reopens % 2 == 0;
        ++reopens;
        diag("audio_reopen", {{"reason", reason}, {"attempt", reopens}, {"fallback", fallback}});
        // The old streams are silenced before the new ones start, so no two
        // device threads feed the call at once, and closed off this thread:
        // a stalled device may hold its stop for seconds.
        audio.release();
        auto opened = audio.open_for(shared);
        if (opened) {
            audio.streams = std::move(*opened);
            auto description = audio.streams->describe();
            diag("audio_open", description ? *description : nlohmann::json());
        } else {
            diag("audio_error", {{"error", opened.error()}, {"fallback", fallback}});
        }
    } else if (reopens == reopen_limit) {
        reopens = reopen_limit + 1;
        diag("audio_gave_up", {{"reason", reason}});
    }
    mic_stalled = 0;
    speaker_stalled = 0;
    silent = 0;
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
