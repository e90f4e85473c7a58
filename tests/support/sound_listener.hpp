// Hears what this process's microphone records (on the test sound server, a
// sink's monitor) and waits for a tone or for silence in it.
#pragma once
#include "call/audio/audio_io.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace tarnwick::test {

// The amplitude (as a fraction of full scale) of `hz` in the samples.
double tone_level(std::span<const std::int16_t> samples, double hz);

class SoundListener {
public:
    // Opens the default microphone and waits for its first sound; the error
    // text when it cannot.
    static Result<std::unique_ptr<SoundListener>> open();

    // True once, after this call, 50 ms of recording hold `hz` at `level` or more.
    bool wait_tone(double hz, double level, std::chrono::milliseconds limit);
    // True once, after this call, `quiet` of recording stays below 1% of full scale.
    bool wait_silence(std::chrono::milliseconds quiet, std::chrono::milliseconds limit);
    // The recording's steady-clock time of the first block after `since`
    // in which `hz` reaches `level`; nothing at the limit.
    std::optional<std::chrono::steady_clock::time_point> wait_tone_time(double hz, double level,
                                                                       std::chrono::milliseconds limit);

private:
    struct Block {
        std::chrono::steady_clock::time_point at;
        std::size_t end;  // sample count after this block
    };
    template <class Seen>
    bool wait(std::chrono::milliseconds limit, Seen seen);

    std::mutex mutex_;
    std::condition_variable grew_;
    std::vector<std::int16_t> heard_;
    std::vector<Block> blocks_;
    std::unique_ptr<call::audio::AudioIo> io_;
};

}  // namespace tarnwick::test
