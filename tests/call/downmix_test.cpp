#include "call/audio/downmix.hpp"
#include "call/audio/stream_config.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace tarnwick::call::audio::imp {
namespace {

TEST(Downmix, FloatFramesToMono) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::vector<float> samples;
        std::size_t channels;
        std::vector<std::int16_t> mono;
    };
    const Case cases[] = {
        {{0.5f, -0.5f}, 2, {0}},
        {{1.0f, 1.0f}, 2, {32767}},
        {{-1.0f, -1.0f}, 2, {-32767}},
        {{2.0f, 2.0f}, 2, {32767}},           // clamped
        {{-3.0f, -1.0f}, 2, {-32767}},
        {{nan, 0.0f}, 2, {0}},
        {{0.5f, 0.5f, 0.25f, 0.25f, 1.0f}, 2, {16383, 8191, 32767}},  // the trailing frame alone
        {{0.5f, -0.25f}, 0, {16383, -8191}},  // no channels counts as one
        {{0.3f, 0.3f, 0.3f}, 3, {9830}},
        {{}, 2, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(downmix_f32(c.samples, c.channels), c.mono) << c.samples.size();
}

TEST(Downmix, IntegerFramesToMonoTruncateTowardZero) {
    struct Case {
        std::vector<std::int16_t> samples;
        std::size_t channels;
        std::vector<std::int16_t> mono;
    };
    const Case cases[] = {
        {{-1, 0}, 2, {0}},
        {{-3, 0}, 2, {-1}},
        {{3, 0}, 2, {1}},
        {{32767, 32767}, 2, {32767}},    // the sum does not wrap
        {{-32768, -32768}, 2, {-32768}},
        {{10, 20, 30, 40, 99}, 2, {15, 35, 99}},
        {{7, -7}, 0, {7, -7}},
    };
    for (const auto& c : cases) EXPECT_EQ(downmix_i16(c.samples, c.channels), c.mono) << c.samples.size();
}

TEST(Downmix, MonoSpreadsToEveryChannel) {
    std::vector<float> out(6, 9.0f);
    spread_f32(std::vector<std::int16_t>{-32768, 32767, 0}, out, 2);
    EXPECT_EQ(out, (std::vector<float>{-32768.0f / 32767.0f, -32768.0f / 32767.0f, 1.0f, 1.0f, 0.0f, 0.0f}));
    EXPECT_NEAR(out[0], -1.0000305f, 1e-7);

    std::vector<std::int16_t> pcm(7, 9);
    spread_i16(std::vector<std::int16_t>{5, -6}, pcm, 3);
    EXPECT_EQ(pcm, (std::vector<std::int16_t>{5, 5, 5, -6, -6, -6, 9})) << "a partial frame is left alone";
}

Result<StreamConfig> no_default() { return fail("default not wanted"); }

TEST(PickConfig, ChoosesFewestChannelsAt48k) {
    using F = SampleFormat;
    struct Case {
        const char* name;
        std::vector<ConfigRange> ranges;
        StreamConfig expected;
    };
    const Case cases[] = {
        {"stereo then mono reaching 48k", {{2, 48000, 48000, F::F32}, {1, 44100, 48000, F::F32}}, {1, 48000, F::F32}},
        {"two mono, the first listed", {{1, 8000, 96000, F::I16}, {1, 48000, 48000, F::F32}}, {1, 48000, F::I16}},
        {"other formats are passed over", {{1, 48000, 48000, F::I32}, {2, 48000, 48000, F::I16}}, {2, 48000, F::I16}},
        {"ranges missing 48k are passed over", {{1, 8000, 44100, F::I16}, {6, 48000, 192000, F::F32}}, {6, 48000, F::F32}},
    };
    for (const auto& c : cases) {
        auto got = pick(c.ranges, no_default);
        ASSERT_TRUE(got) << c.name << ": " << got.error();
        EXPECT_EQ(*got, c.expected) << c.name;
    }
}

TEST(PickConfig, FallsBackToTheDefaultAt48k) {
    using F = SampleFormat;
    auto default_i32 = [] { return Result<StreamConfig>(StreamConfig{2, 44100, F::I32}); };
    for (const auto& ranges : {std::vector<ConfigRange>{{2, 8000, 192000, F::I32}},
                               std::vector<ConfigRange>{{1, 8000, 44100, F::F32}}, std::vector<ConfigRange>{}}) {
        auto got = pick(ranges, default_i32);
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, (StreamConfig{2, 48000, F::I32}));
        EXPECT_EQ(info("dev", got->rate, got->channels, got->format),
                  (nlohmann::json{{"device", "dev"}, {"rate", 48000}, {"channels", 2}, {"format", "I32"}}));
    }
    auto no_listing = pick(Result<std::vector<ConfigRange>>(fail("listing failed")), default_i32);
    ASSERT_FALSE(no_listing);
    EXPECT_EQ(no_listing.error(), "listing failed");
    auto nothing = pick(std::vector<ConfigRange>{}, no_default);
    ASSERT_FALSE(nothing);
    EXPECT_EQ(nothing.error(), "default not wanted");
}

}  // namespace
}  // namespace tarnwick::call::audio::imp
