// The default devices through a real sound server: a private PulseAudio
// whose "speaker" null sink this process plays into and whose monitor it
// records as its microphone.
#include "call/audio/devices.hpp"
#include "call/ringer.hpp"
#include "support/sound_listener.hpp"
#include "support/sound_server.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>

namespace tarnwick::call {
namespace {

using namespace std::chrono_literals;

// Joins a private sound server, this process's default devices and a listener on what the sink
// plays. A test that finds no server is skipped, not failed.
class SoundDevicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        server = test::SoundServer::start({"speaker"}, why);
        if (!server) GTEST_SKIP() << why;
        // The routing comes before any device is opened, so the streams opened afterwards land on
        // the private sink and its monitor.
        server->route_this_process("speaker", "speaker.monitor");
        Ringer::use_opener(&audio::imp::open);  // the tones on the real default device
        auto heard = test::SoundListener::open();
        ASSERT_TRUE(heard) << heard.error();
        listener = std::move(*heard);
    }
    // Runs after a skipped SetUp too, when both pointers may still be null; reset accepts that.
    // The listener goes before the server it records from.
    void TearDown() override {
        Ringer::use_opener({});
        listener.reset();
        server.reset();
    }
    std::unique_ptr<test::SoundServer> server;
    std::unique_ptr<test::SoundListener> listener;
};

// A steady sine as a speaker callback.
audio::SpeakerCallback sine(double hz, double amplitude) {
    // The sample count lives in the closure, so the wave runs on smoothly from block to block. At
    // 1000 Hz a period is 48 samples, and with amplitude 0.5 sample 12 is the peak, 16383.
    return [hz, amplitude, n = std::uint64_t{0}](std::span<std::int16_t> out) mutable {
        for (auto& s : out)
            s = static_cast<std::int16_t>(std::sin(2 * std::numbers::pi * hz * static_cast<double>(n++) / 48000) *
                                          amplitude * 32767);
    };
}

TEST_F(SoundDevicesTest, SpeakerPlaysMonoAt48kIntoTheDevice) {
    auto speaker = audio::imp::open({}, sine(1000, 0.5));
    ASSERT_TRUE(speaker) << speaker.error();
    const auto description = (*speaker)->describe();
    ASSERT_TRUE(description);
    EXPECT_FALSE(description->contains("input")) << "a speaker alone never asks for the microphone";
    ASSERT_TRUE(description->contains("output")) << description->dump();
    const auto& out = (*description)["output"];
    EXPECT_EQ(out["rate"], 48000);
    EXPECT_GE(out["channels"].get<int>(), 1);
    EXPECT_TRUE(out["device"].is_string());
    // The device may take integers or floats; the callback writes 16-bit samples in either case.
    EXPECT_TRUE(out["format"] == "I16" || out["format"] == "F32") << out.dump();

    EXPECT_TRUE(listener->wait_tone(1000, 0.3, 5s)) << "the tone reaches the sink's monitor";
    speaker->reset();
    EXPECT_TRUE(listener->wait_silence(200ms, 5s)) << "and stops with the stream";
}

TEST_F(SoundDevicesTest, MicrophoneAndSpeakerOpenTogether) {
    // Atomic because the microphone callback may run on another thread, and declared before the
    // stream so that it is still there when the stream is destroyed.
    std::atomic<std::uint64_t> heard{0};
    auto both = audio::imp::open([&](std::span<const std::int16_t> block) { heard += block.size(); },
                                 sine(500, 0.2));
    ASSERT_TRUE(both) << both.error();
    const auto description = (*both)->describe();
    ASSERT_TRUE(description);
    EXPECT_TRUE(description->contains("input"));
    EXPECT_TRUE(description->contains("output"));
    EXPECT_TRUE(listener->wait_tone(500, 0.1, 5s));
    EXPECT_GT(heard.load(), 0u);
}

TEST_F(SoundDevicesTest, RingAndRingbackSoundUntilTheCallIsAccepted) {
    struct Case {
        bool incoming;
        double hz;
        double level;
    };
    // The incoming ring alternates two pitches, so it is started twice and listened to for one
    // pitch each time. The ringback has about half its amplitude and is asked for at half the
    // level.
    for (const Case c : {Case{true, 659, 0.1}, Case{true, 784, 0.1}, Case{false, 425, 0.05}}) {
        auto ringer = Ringer::start(c.incoming);
        ASSERT_TRUE(ringer);
        EXPECT_TRUE(listener->wait_tone(c.hz, c.level, 10s)) << c.hz << " Hz";
        ringer.reset();  // accepted
        EXPECT_TRUE(listener->wait_silence(300ms, 5s)) << c.hz << " Hz stops";
    }
}

TEST_F(SoundDevicesTest, TheMessageBlipIsHeard) {
    ASSERT_TRUE(Ringer::blip());
    // The blip fades from about 0.3 to 0.01 of full scale within 300 ms, so the level asked for is
    // low.
    EXPECT_TRUE(listener->wait_tone(880, 0.05, 10s)) << "the blip reaches the sink's monitor";
    EXPECT_TRUE(listener->wait_silence(300ms, 5s));
}

TEST_F(SoundDevicesTest, AFrozenServerCostsTheTimeLimitAndNoMore) {
    server->freeze();
    // The opening is given up after 300 ms, with the server still frozen, and has to come back as
    // an error rather than block.
    auto frozen = audio::imp::open_within({}, sine(1000, 0.5), 300ms);
    ASSERT_FALSE(frozen);
    EXPECT_EQ(frozen.error(), "the sound device did not answer in time");
    auto ringer = Ringer::start(true);  // returns at once: its own thread waits
    EXPECT_TRUE(ringer);
    server->thaw();

    EXPECT_TRUE(listener->wait_tone(659, 0.1, 15s)) << "the ring plays once the server answers";
    ringer.reset();
    // Had the abandoned opening come alive after the thaw and stayed, its 1000 Hz sine would still
    // be sounding here.
    EXPECT_TRUE(listener->wait_silence(300ms, 10s)) << "the abandoned opening was closed again";
    // A fresh opening shows that the timeout left the devices usable.
    auto later = audio::imp::open({}, sine(1000, 0.5));
    ASSERT_TRUE(later) << later.error();
    EXPECT_TRUE(listener->wait_tone(1000, 0.3, 5s));
}

}  // namespace
}  // namespace tarnwick::call
