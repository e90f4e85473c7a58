// A paced stand-in for the sound card: one thread that, every block period,
// hands the microphone callback a block from a tone source (or silence) and
// lets the speaker callback fill a block that an onset detector listens to.
// The probe outlives every opening, so tests and benchmarks can read what was
// played and heard across device reopenings.
#pragma once
#include "call/audio/audio_io.hpp"
#include "call/audio/tone.hpp"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace tarnwick::call::audio {

struct FakeSpec {
    std::optional<ToneSpec> tone;  // silence when absent
    double listen_hz = 0.0;        // the detector's frequency; 0 hears nothing
    int block_ms = 10;
    std::string fail;              // when not empty, every opening fails with it
};

struct FakeProbe {
    explicit FakeProbe(const FakeSpec& spec);
    std::optional<ToneSource> source;
    OnsetDetector detector;
    std::atomic<std::uint64_t> opens{0};
    std::atomic<std::uint64_t> blocks{0};
    // While set, no opening calls back, as with a sound server that hangs.
    std::atomic<bool> stalled{false};
};

struct FakeAudio {
    Opener open;
    std::shared_ptr<FakeProbe> probe;
};

FakeAudio fake_audio(FakeSpec spec);

}  // namespace tarnwick::call::audio
