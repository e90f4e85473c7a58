// Conversion at the device edge: interleaved device frames to the mono i16
// blocks the call uses, and mono i16 back out to every device channel.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace tarnwick::call::audio::imp {

// One mono sample per frame of `channels` samples; a shorter trailing frame
// is averaged over the samples it has. Float input is clamped to [-1, 1];
// not-a-number gives 0.
std::vector<std::int16_t> downmix_f32(std::span<const float> samples, std::size_t channels);
std::vector<std::int16_t> downmix_i16(std::span<const std::int16_t> samples, std::size_t channels);

// Writes mono[i] into every channel of frame i; frames beyond `mono` are left.
void spread_i16(std::span<const std::int16_t> mono, std::span<std::int16_t> out, std::size_t channels);
void spread_f32(std::span<const std::int16_t> mono, std::span<float> out, std::size_t channels);

}  // namespace tarnwick::call::audio::imp
