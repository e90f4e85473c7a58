/*
 * Plays tone bursts into the speaker, listens for them at the microphone, and works out the delay
 * between the two. TonePlayer fills each output block from its tone source, and ToneEar cuts its
 * input into even pieces for a detector. delays_ms then pairs the times heard with the times
 * played.
 */
#include "support/tone_ends.hpp"

#include "call/audio/devices.hpp"

#include <algorithm>

namespace tarnwick::test {
namespace {

using call::audio::Clock;
constexpr std::size_t k_chunk = 10 * call::audio::samples_per_ms;

}  // namespace

Result<std::unique_ptr<TonePlayer>> TonePlayer::open(call::audio::ToneSpec spec) {
    std::unique_ptr<TonePlayer> player(new TonePlayer(spec));
    auto* self = player.get();
    auto io = call::audio::imp::open({}, [self](std::span<std::int16_t> block) { self->source_.fill(block, Clock::now()); });
    if (!io) return fail(io.error());
    player->io_ = std::move(*io);
    return player;
}

Result<std::unique_ptr<ToneEar>> ToneEar::open(double hz, double threshold) {
    std::unique_ptr<ToneEar> ear(new ToneEar(hz, threshold));
    auto* self = ear.get();
    auto io = call::audio::imp::open([self](std::span<const std::int16_t> block) { self->hear(block); }, {});
    if (!io) return fail(io.error());
    ear->io_ = std::move(*io);
    return ear;
}

// Devices hand over blocks of their own sizes; the detector hears 10 ms
// pieces, each stamped with when its last sample was recorded, reckoned back
// from the block's arrival, so both ears of a run keep the same time.
void ToneEar::hear(std::span<const std::int16_t> block) {
    const auto now = Clock::now();
    pending_.insert(pending_.end(), block.begin(), block.end());
    std::size_t at = 0;
    for (; at + k_chunk <= pending_.size(); at += k_chunk) {
        // Counts the samples recorded after this piece. With 700 pending at 48 per ms, the first
        // piece leaves 220, so its stamp is 4583 microseconds before `now`.
        const auto later = pending_.size() - (at + k_chunk);
        const auto stamp = now - std::chrono::microseconds(later * 1000 / call::audio::samples_per_ms);
        detector_.hear({pending_.data() + at, k_chunk}, std::chrono::time_point_cast<Clock::duration>(stamp));
    }
    // The rest, shorter than 10 ms, waits for the next block and goes in front of it.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
}

// `mouth` must be in ascending order for the binary search. `ear` may be in any order, and the
// delays follow it.
std::vector<double> delays_ms(const std::vector<Clock::time_point>& mouth, const std::vector<Clock::time_point>& ear,
                              std::chrono::milliseconds within) {
    std::vector<double> out;
    for (const auto heard : ear) {
        // Finds the last burst played at or before the sound: played at 0 and 1000 ms, heard at
        // 1040, gives 40. A sound before the first burst has no partner and is skipped.
        auto after = std::upper_bound(mouth.begin(), mouth.end(), heard);
        if (after == mouth.begin()) continue;
        const auto delay = heard - *std::prev(after);
        // A longer delay is dropped, so a sound far from the burst before it doesn't count as a
        // late arrival.
        if (delay <= within) out.push_back(std::chrono::duration<double, std::milli>(delay).count());
    }
    return out;
}

}  // namespace tarnwick::test
