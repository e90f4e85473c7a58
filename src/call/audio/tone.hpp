// A tone source that plays bursts of a sine wave, and an onset detector that
// hears when bursts of one frequency start. Together they let a call be
// checked end to end without sound hardware: what one side plays, the other
// side's detector must hear, and the time between the two is the latency.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace tarnwick::call::audio {

using Clock = std::chrono::steady_clock;

struct ToneSpec {
    double hz = 440.0;
    double amplitude = 8000.0;   // of 32767
    int burst_ms = 200;          // sound, then silence for the rest of the period
    int period_ms = 500;
    // Between bursts the tone falls to this rather than to silence, for a
    // sound that never stops yet rises and falls as a voice does.
    double rest_amplitude = 0.0;
};

class ToneSource {
public:
    explicit ToneSource(ToneSpec spec) : spec_(spec) {}
    // Fills the block with the next samples; `now` is when the block is handed
    // over, so a burst that starts inside it is stamped with that time.
    void fill(std::span<std::int16_t> block, Clock::time_point now);
    // When each burst started, oldest first.
    std::vector<Clock::time_point> bursts() const;

private:
    ToneSpec spec_;
    std::uint64_t position_ = 0;  // samples played so far
    double phase_ = 0.0;
    mutable std::mutex mutex_;
    std::vector<Clock::time_point> bursts_;
};

// Hears bursts of one frequency in blocks of any length. A burst starts when
// the tone's level rises above the threshold after a quiet stretch; noise and
// other frequencies stay below it.
class OnsetDetector {
public:
    explicit OnsetDetector(double hz, double threshold = 1500.0) : hz_(hz), threshold_(threshold) {}
    void hear(std::span<const std::int16_t> block, Clock::time_point now);
    std::vector<Clock::time_point> onsets() const;
    // Waits until at least `count` onsets were heard; false on time-out.
    bool wait_for(std::size_t count, std::chrono::milliseconds limit) const;
    // Blocks heard so far, and those of them that held the tone: a steady
    // tone's missing share is what the rest make of the whole.
    struct Count {
        std::uint64_t blocks = 0, loud = 0;
    };
    Count count() const;
    // Every block heard, by when it was played and whether it held the tone:
    // what was missing inside a burst, wherever the burst fell.
    struct Block {
        Clock::time_point at;
        bool loud = false;
    };
    std::vector<Block> blocks() const;

private:
    double hz_;
    double threshold_;
    bool sounding_ = false;
    int quiet_blocks_ = 0;
    mutable std::mutex mutex_;
    mutable std::condition_variable heard_;
    std::vector<Clock::time_point> onsets_;
    Count count_;
    std::vector<Block> blocks_;
};

// The amplitude of the `hz` component of a block (Goertzel), in sample units.
double tone_level(std::span<const std::int16_t> block, double hz);

}  // namespace tarnwick::call::audio
