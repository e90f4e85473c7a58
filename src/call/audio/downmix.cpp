/*
 * Averages interleaved device frames into one mono sample each, and copies mono samples back into
 * each channel of a device frame. The two downmix functions walk the input frame by frame and
 * return a new vector, while the two spread functions write into the caller's buffer. Nothing is
 * kept between calls.
 */
#include "call/audio/downmix.hpp"

#include <algorithm>
#include <cmath>

namespace tarnwick::call::audio::imp {

std::vector<std::int16_t> downmix_f32(std::span<const float> samples, std::size_t channels) {
    // Zero channels counts as one; otherwise the division below would be by zero and the loop
    // would never advance.
    channels = std::max<std::size_t>(channels, 1);
    std::vector<std::int16_t> mono;
    // Rounds up to count a short last frame: 7 samples in 2 channels make 4 mono samples.
    mono.reserve((samples.size() + channels - 1) / channels);
    for (std::size_t at = 0; at < samples.size(); at += channels) {
        const std::size_t n = std::min(channels, samples.size() - at);
        float sum = -0.0f;
        for (std::size_t i = 0; i < n; ++i) sum += samples[at + i];
        const float v = sum / static_cast<float>(n);
        if (std::isnan(v)) {
            mono.push_back(0);
            continue;
        }
        // Clamping first keeps the cast within 16 bits; -1.0 becomes -32767, so -32768 never comes
        // out.
        mono.push_back(static_cast<std::int16_t>(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
    }
    return mono;
}

std::vector<std::int16_t> downmix_i16(std::span<const std::int16_t> samples, std::size_t channels) {
    channels = std::max<std::size_t>(channels, 1);
    std::vector<std::int16_t> mono;
    mono.reserve((samples.size() + channels - 1) / channels);
    for (std::size_t at = 0; at < samples.size(); at += channels) {
        const std::size_t n = std::min(channels, samples.size() - at);
        std::int32_t sum = 0;
        for (std::size_t i = 0; i < n; ++i) sum += samples[at + i];
        // The divisor is made signed because an unsigned one would turn a negative sum into a huge
        // positive value. Division truncates toward zero: -3 over 2 gives -1.
        mono.push_back(static_cast<std::int16_t>(sum / static_cast<std::int32_t>(n)));
    }
    return mono;
}

void spread_i16(std::span<const std::int16_t> mono, std::span<std::int16_t> out, std::size_t channels) {
    channels = std::max<std::size_t>(channels, 1);
    const std::size_t frames = std::min(mono.size(), out.size() / channels);
    for (std::size_t i = 0; i < frames; ++i)
        std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(i * channels), channels, mono[i]);
}

void spread_f32(std::span<const std::int16_t> mono, std::span<float> out, std::size_t channels) {
    channels = std::max<std::size_t>(channels, 1);
    const std::size_t frames = std::min(mono.size(), out.size() / channels);
    for (std::size_t i = 0; i < frames; ++i)
        std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(i * channels), channels,
                    static_cast<float>(mono[i]) / 32767.0f);
}

}  // namespace tarnwick::call::audio::imp
