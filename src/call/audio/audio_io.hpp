// call::audio::AudioIo: an open set of audio device streams. The call
// subsystem's audio is mono i16 at 48 kHz; the callbacks run on the device's
// own threads. Releasing the object closes the streams and their callbacks.
#pragma once
#include "base/result.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace tarnwick::call::audio {

inline constexpr int sample_rate = 48000;
inline constexpr int samples_per_ms = sample_rate / 1000;

using MicCallback = std::function<void(std::span<const std::int16_t>)>;
using SpeakerCallback = std::function<void(std::span<std::int16_t>)>;

class AudioIo {
public:
    virtual ~AudioIo() = default;
    // What the streams are, for the diagnostics; nothing when unknown.
    virtual std::optional<nlohmann::json> describe() const = 0;
};

// Opens the streams for the callbacks given (either may be empty), or says
// why it could not.
using Opener = std::function<Result<std::unique_ptr<AudioIo>>(MicCallback, SpeakerCallback)>;

}  // namespace tarnwick::call::audio
