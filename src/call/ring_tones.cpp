#include "call/ring_tones.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarnwick::call {
namespace {

constexpr double rate = 48000.0;

std::int16_t tone(double f, double t, double a) {
    double v = std::sin(2.0 * std::numbers::pi * f * t) * a * 32767.0;
    v = std::clamp(v, -32768.0, 32767.0);
    return static_cast<std::int16_t>(v);  // truncates toward zero
}

// The incoming ring's 2.6 s cycle: two pairs of short beeps, then a pause.
struct Beep {
    double from, to, hz;
};
constexpr Beep ring_beeps[] = {
    {0.00, 0.16, 659.0}, {0.18, 0.34, 784.0}, {0.60, 0.76, 659.0}, {0.78, 0.94, 784.0}};

}  // namespace

std::int16_t ring_sample(std::uint64_t position, bool incoming) {
    const double t = static_cast<double>(position) / rate;
    if (incoming) {
        const double c = std::fmod(t, 2.6);
        for (const Beep& b : ring_beeps)
            if (c >= b.from && c < b.to) return tone(b.hz, t, 0.25);
        return 0;
    }
    if (t - 4.0 * std::trunc(t / 4.0) < 1.0) return tone(425.0, t, 0.12);
    return 0;
}

std::int16_t blip_sample(std::uint64_t position) {
    const double t = static_cast<double>(position) / rate;
    if (t >= 0.3) return 0;
    return tone(880.0, t, 0.3 * std::pow(1.0 / 30.0, t / 0.3));
}

void RingTone::fill(std::span<std::int16_t> out) {
    for (std::int16_t& s : out) s = ring_sample(position++, incoming);
}

void BlipTone::fill(std::span<std::int16_t> out) {
    for (std::int16_t& s : out) s = blip_sample(position++);
}

}  // namespace tarnwick::call
