/*
 * Pins down the samples of the ring, the ringback and the message blip. One test compares chosen
 * positions with exact numbers, another scans ranges for their peak, and both reach the tones
 * through sample_of. The last test fills the same tone in one go and in uneven blocks, since a
 * generator object has to carry its position from one fill to the next.
 */
#include "call/ring_tones.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tarnwick::call {
namespace {

// Positions count samples at 48 per millisecond, so the gap at 160 ms begins at sample 7680, right
// after 7679.
constexpr std::uint64_t at_ms(std::uint64_t ms) { return ms * 48; }

enum class Tone { ring, ringback, blip };

struct SampleCase {
    Tone tone;
    std::uint64_t position;
    std::int16_t expected;
};

std::int16_t sample_of(Tone tone, std::uint64_t position) {
    if (tone == Tone::blip) return blip_sample(position);
    return ring_sample(position, tone == Tone::ring);
}

// Values worked out independently from the tone definitions.
TEST(RingTones, SamplesAtChosenTimes) {
    // The sine's phase follows the absolute position, not the start of each beep, so a beep may
    // open on a nonzero sample. At 600 ms, 659 Hz has run 395.4 cycles; sin(2 pi * 0.4) is 0.588,
    // and a quarter of full scale times that truncates to 4814.
    const SampleCase cases[] = {
        {Tone::ring, 0, 0},             // every tone starts at phase 0
        {Tone::ring, 1, 705},           // first beep, 659 Hz
        {Tone::ring, 100, 5867},
        {Tone::ring, 7679, 3660},       // last sample of the first beep
        {Tone::ring, at_ms(160), 0},    // gap
        {Tone::ring, at_ms(180), 5607}, // second beep, 784 Hz
        {Tone::ring, 8641, 6189},
        {Tone::ring, at_ms(340), 0},
        {Tone::ring, at_ms(600), 4814}, // second pair
        {Tone::ring, at_ms(780), -1026},
        {Tone::ring, at_ms(1000), 0},   // the long pause
        {Tone::ring, at_ms(2600), 4814},// the cycle begins again
        {Tone::ring, at_ms(2600) + 1, 4226},
        {Tone::ringback, 1, 218},
        {Tone::ringback, 13, 2602},
        {Tone::ringback, 47999, -218},  // last audible sample of the first second
        {Tone::ringback, at_ms(1000), 0},
        {Tone::ringback, at_ms(3999), 0},
        {Tone::ringback, at_ms(4000) + 1, 218},
        {Tone::blip, 1, 1129},
        {Tone::blip, 5, 5347},
        {Tone::blip, 14399, -37},       // the last sample before 0.3 s
        {Tone::blip, at_ms(300), 0},
        {Tone::blip, at_ms(5000), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sample_of(c.tone, c.position), c.expected)
            << "tone " << static_cast<int>(c.tone) << " at sample " << c.position;
}

std::int16_t loudest(Tone tone, std::uint64_t from, std::uint64_t to) {
    std::int16_t most = 0;
    for (std::uint64_t p = from; p < to; ++p)
        most = std::max<std::int16_t>(most, static_cast<std::int16_t>(std::abs(sample_of(tone, p))));
    return most;
}

TEST(RingTones, LoudestSamplesStayWithinTheirAmplitude) {
    EXPECT_EQ(loudest(Tone::ring, 0, at_ms(2600)), 8191);
    EXPECT_EQ(loudest(Tone::ringback, 0, at_ms(4000)), 3932);
    EXPECT_EQ(loudest(Tone::blip, 0, at_ms(10)), 9789) << "the blip starts near 0.3 of full scale";
    // It has fallen to about 0.01 of full scale by its end.
    const std::int16_t tail = loudest(Tone::blip, 14300, 14400);
    // A hundred samples hold more than one full period of the 880 Hz blip, so a peak surely falls
    // inside the range scanned.
    EXPECT_GT(tail, 300);
    EXPECT_LT(tail, 340);
}

TEST(RingTones, GeneratorsContinueAcrossBlocksOfAnySize) {
    RingTone whole{true};
    std::vector<std::int16_t> expected(at_ms(3000));
    whole.fill(expected);

    RingTone pieces{true};
    std::vector<std::int16_t> got;
    for (std::size_t size : {1u, 480u, 1023u, 7u, 4096u}) {
        while (got.size() + size <= expected.size()) {
            std::vector<std::int16_t> block(size);
            pieces.fill(block);
            got.insert(got.end(), block.begin(), block.end());
            // Changes size at a threshold that depends on the size: single samples run to 57601,
            // one block of 480 follows, 1023 runs to 115369, then come one block of 7 and one of
            // 4096. That makes 119472 samples and leaves 24528 for the rest.
            if (got.size() > expected.size() / 5 * (size % 5 + 1)) break;
        }
    }
    std::vector<std::int16_t> rest(expected.size() - got.size());
    pieces.fill(rest);
    got.insert(got.end(), rest.begin(), rest.end());
    EXPECT_EQ(got, expected);

    BlipTone blip;
    std::vector<std::int16_t> first(100), second(100);
    blip.fill(first);
    blip.fill(second);
    EXPECT_EQ(second[0], blip_sample(100));
}

}  // namespace
}  // namespace tarnwick::call
