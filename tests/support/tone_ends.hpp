// The two ends of a mouth-to-ear run on real devices: a tone played into the
// default speaker (on the test sound server, into a null sink that a client
// records as its microphone) and an ear on the default microphone (a sink's
// monitor) that tells when bursts of one frequency start.
#pragma once
#include "call/audio/audio_io.hpp"
#include "call/audio/tone.hpp"

#include <memory>
#include <mutex>
#include <vector>

namespace tarnwick::test {

class TonePlayer {
public:
    static Result<std::unique_ptr<TonePlayer>> open(call::audio::ToneSpec spec);

private:
    explicit TonePlayer(call::audio::ToneSpec spec) : source_(spec) {}
    call::audio::ToneSource source_;
    std::unique_ptr<call::audio::AudioIo> io_;
};

class ToneEar {
public:
    static Result<std::unique_ptr<ToneEar>> open(double hz, double threshold = 1500.0);
    const call::audio::OnsetDetector& detector() const { return detector_; }

private:
    explicit ToneEar(double hz, double threshold) : detector_(hz, threshold) {}
    void hear(std::span<const std::int16_t> block);

    call::audio::OnsetDetector detector_;
    std::vector<std::int16_t> pending_;  // the callback's alone
    std::unique_ptr<call::audio::AudioIo> io_;
};

// For each onset the ear heard, how long after the latest mouth onset before
// it, in milliseconds; ear onsets further than `within` from any are left out.
std::vector<double> delays_ms(const std::vector<call::audio::Clock::time_point>& mouth,
                              const std::vector<call::audio::Clock::time_point>& ear,
                              std::chrono::milliseconds within);

}  // namespace tarnwick::test
