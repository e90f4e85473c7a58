// The client's own sounds, synthesised sample by sample from the sample
// count alone, so that they continue seamlessly across device blocks and can
// run inside the real-time audio callback (no allocation, no lock).
#pragma once
#include <cstdint>
#include <span>

namespace tarnwick::call {

// The ring of an incoming call (incoming) or the ringback a caller hears.
std::int16_t ring_sample(std::uint64_t position, bool incoming);
// The short falling blip of a private message; silent from 0.3 s on.
std::int16_t blip_sample(std::uint64_t position);

// Generators that own their position, for the device's playback callback.
struct RingTone {
    bool incoming = false;
    std::uint64_t position = 0;
    void fill(std::span<std::int16_t> out);
};
struct BlipTone {
    std::uint64_t position = 0;
    void fill(std::span<std::int16_t> out);
};

}  // namespace tarnwick::call
