// The fake device's ears: the onset detector hears the bursts of its own
// frequency, once per burst, and not another tone or silence.
#include "call/audio/tone.hpp"

#include <gtest/gtest.h>

namespace tarnwick::call::audio {
namespace {

std::size_t onsets_heard(double play_hz, double listen_hz, int ms) {
    ToneSource source(ToneSpec{play_hz, 8000.0, 200, 500});
    OnsetDetector detector(listen_hz);
    std::vector<std::int16_t> block(480);
    auto t = Clock::now();
    for (int i = 0; i < ms / 10; ++i, t += std::chrono::milliseconds(10)) {
        source.fill(block, t);
        detector.hear(block, t);
    }
    return detector.onsets().size();
}

TEST(OnsetDetector, HearsEachBurstOfItsFrequencyOnly) {
    EXPECT_EQ(onsets_heard(440, 440, 2000), 4u);
    EXPECT_EQ(onsets_heard(880, 440, 2000), 0u);
    EXPECT_EQ(onsets_heard(440, 880, 2000), 0u);
}

// What the loss benchmark counts inside each burst: a block with the tone is
// loud, one of silence is not, each at the time it was heard.
TEST(OnsetDetector, KeepsEveryBlockWithWhetherItHeldTheTone) {
    ToneSource source(ToneSpec{440, 8000.0, 20, 40});
    OnsetDetector detector(440);
    std::vector<std::int16_t> block(480);
    const auto t0 = Clock::now();
    for (int i = 0; i < 4; ++i) {
        source.fill(block, t0 + std::chrono::milliseconds(10 * i));
        detector.hear(block, t0 + std::chrono::milliseconds(10 * i));
    }
    const auto blocks = detector.blocks();
    ASSERT_EQ(blocks.size(), 4u);
    const bool loud[] = {true, true, false, false};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(blocks[i].loud, loud[i]) << i;
        EXPECT_EQ(blocks[i].at, t0 + std::chrono::milliseconds(10 * i)) << i;
    }
}

TEST(ToneSource, StampsEveryBurstWhenItStarts) {
    ToneSource source(ToneSpec{440, 8000.0, 100, 300});
    std::vector<std::int16_t> block(480);
    const auto t0 = Clock::now();
    for (int i = 0; i < 60; ++i) source.fill(block, t0 + std::chrono::milliseconds(10 * i));
    const auto bursts = source.bursts();
    ASSERT_EQ(bursts.size(), 2u);
    EXPECT_EQ(bursts[1] - bursts[0], std::chrono::milliseconds(300));
}

}  // namespace
}  // namespace tarnwick::call::audio
