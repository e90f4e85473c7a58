/*
 * Generates timed sine bursts and detects them again by measuring the level of one frequency block
 * by block. The source stamps a burst when its first sample is produced, and the detector stamps
 * an onset with the time of the first loud block, so the two lists can be compared. The mutexes
 * guard what other threads read; position, phase and the sounding state are unlocked, so each
 * object needs a single feeding thread.
 */
#include "call/audio/tone.hpp"

#include "call/audio/audio_io.hpp"

#include <cmath>
#include <numbers>

namespace tarnwick::call::audio {

void ToneSource::fill(std::span<std::int16_t> block, Clock::time_point now) {
    // The period is a divisor below and must not be zero. By default it is 24000 samples, the
    // first 9600 of them sounding.
    const std::uint64_t period = std::uint64_t(spec_.period_ms) * samples_per_ms;
    const std::uint64_t burst = std::uint64_t(spec_.burst_ms) * samples_per_ms;
    const double step = 2.0 * std::numbers::pi * spec_.hz / sample_rate;
    for (auto& sample : block) {
        const std::uint64_t in_period = position_ % period;
        if (in_period == 0) {
            std::lock_guard lock(mutex_);
            bursts_.push_back(now);
        }
        if (in_period < burst || spec_.rest_amplitude > 0.0) {
            const double amplitude = in_period < burst ? spec_.amplitude : spec_.rest_amplitude;
            sample = static_cast<std::int16_t>(std::lround(amplitude * std::sin(phase_)));
            phase_ = std::fmod(phase_ + step, 2.0 * std::numbers::pi);
        } else {
            sample = 0;
            // After silence, each burst starts at the sine's zero crossing. With a rest amplitude
            // the phase runs on instead, so the wave stays continuous as its level changes.
            phase_ = 0.0;
        }
        ++position_;
    }
}

std::vector<Clock::time_point> ToneSource::bursts() const {
    std::lock_guard lock(mutex_);
    return bursts_;
}

double tone_level(std::span<const std::int16_t> block, double hz) {
    if (block.empty()) return 0.0;
    const double w = 2.0 * std::numbers::pi * hz / sample_rate;
    const double coeff = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (auto x : block) {
        const double s0 = x + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    // A sine of amplitude A over N samples gives a magnitude near A * N / 2, so this scaling
    // recovers A: 8000 over 480 samples gives 1920000, then 8000. Rounding can push the power just
    // below zero, hence the floor before the root.
    return 2.0 * std::sqrt(std::max(power, 0.0)) / double(block.size());
}

void OnsetDetector::hear(std::span<const std::int16_t> block, Clock::time_point now) {
    // Short blocks say too little about a frequency; such devices are not used.
    if (block.size() < std::size_t(5 * samples_per_ms)) return;
    const bool loud = tone_level(block, hz_) >= threshold_;
    {
        std::lock_guard lock(mutex_);
        ++count_.blocks;
        count_.loud += loud;
        blocks_.push_back({now, loud});
    }
    if (loud) {
        // Quiet blocks must be consecutive to end a burst: loud, quiet, quiet, loud is one onset,
        // while three quiet blocks make the next loud one a new onset.
        quiet_blocks_ = 0;
        if (!sounding_) {
            sounding_ = true;
            {
                std::lock_guard lock(mutex_);
                onsets_.push_back(now);
            }
            heard_.notify_all();
        }
    } else if (sounding_ && ++quiet_blocks_ >= 3) {
        // A lost packet leaves one gap; only a real pause ends the burst.
        sounding_ = false;
    }
}

std::vector<Clock::time_point> OnsetDetector::onsets() const {
    std::lock_guard lock(mutex_);
    return onsets_;
}

std::vector<OnsetDetector::Block> OnsetDetector::blocks() const {
    std::lock_guard lock(mutex_);
    return blocks_;
}

OnsetDetector::Count OnsetDetector::count() const {
    std::lock_guard lock(mutex_);
    return count_;
}

// Counts onsets since the detector was made, not since this call, so it returns at once if enough
// were already heard.
bool OnsetDetector::wait_for(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return heard_.wait_for(lock, limit, [&] { return onsets_.size() >= count; });
}

}  // namespace tarnwick::call::audio
