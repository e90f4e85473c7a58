// The media watchdog, tick by tick on counters the test moves: a silent
// microphone, stalled devices reopened up to three times, and what the
// reopening hands the new streams.
#include "call/engine/watch.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace tarnwick::call::engine {
namespace {

struct Streams final : audio::AudioIo {
    std::optional<nlohmann::json> describe() const override { return nlohmann::json{{"device", "test"}}; }
};

struct Rig {
    std::shared_ptr<Shared> shared = make_shared_state().first;
    AudioSlot slot;
    Watch watch;
    std::vector<std::pair<std::string, nlohmann::json>> diags;
    int opens = 0;
    bool opening_fails = false;
    audio::MicCallback mic;  // the latest opening's

    Rig() {
        slot.open = [this](audio::MicCallback m, audio::SpeakerCallback) -> Result<std::unique_ptr<audio::AudioIo>> {
            ++opens;
            if (opening_fails) return fail("device busy");
            mic = std::move(m);
            return std::unique_ptr<audio::AudioIo>(std::make_unique<Streams>());
        };
        slot.streams = std::make_unique<Streams>();
    }
    // One second: the microphone and speaker called back (or not), then a tick.
    void second(bool mic_runs, bool speaker_runs, std::uint32_t peak = 1000) {
        auto& s = *shared->stats;
        if (mic_runs) {
            s.mic_callbacks += 100;
            s.mic_peak = peak;
        }
        if (speaker_runs) s.speaker_callbacks += 100;
        watch.tick([this](std::string_view e, nlohmann::json d) { diags.emplace_back(std::string(e), std::move(d)); },
                   shared, slot, {});
    }
    std::vector<nlohmann::json> of(const std::string& event) const {
        std::vector<nlohmann::json> out;
        for (auto& [e, d] : diags)
            if (e == event) out.push_back(d);
        return out;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& [e, d] : diags)
            if (e != "stats") out.push_back(e);
        return out;
    }
};

TEST(MediaWatchdog, TenSilentSecondsAreReportedOnceUntilSoundComesBack) {
    Rig rig;
    for (int i = 0; i < 25; ++i) rig.second(true, true, 0);
    EXPECT_EQ(rig.of("mic_zero"), (std::vector<nlohmann::json>{{{"seconds", 10}}}));
    rig.second(true, true, 400);  // sound resets the count
    for (int i = 0; i < 10; ++i) rig.second(true, true, 0);
    EXPECT_EQ(rig.of("mic_zero").size(), 2u);
}

TEST(MediaWatchdog, AMutedMicrophoneThatHearsSoundIsNotSilent) {
    Rig rig;
    rig.shared->muted = true;
    for (int i = 0; i < 15; ++i) rig.second(true, true, 3000);
    EXPECT_TRUE(rig.of("mic_zero").empty());
}

TEST(MediaWatchdog, AStalledMicrophoneIsReopenedOnItsThirdQuietTick) {
    Rig rig;
    rig.second(true, true);
    rig.second(false, true);
    rig.second(false, true);
    EXPECT_TRUE(rig.of("audio_reopen").empty());
    rig.second(false, true);
    EXPECT_EQ(rig.of("audio_reopen"),
              (std::vector<nlohmann::json>{{{"reason", "mic_stalled"}, {"attempt", 1}, {"fallback", true}}}));
    EXPECT_EQ(rig.of("audio_open"), (std::vector<nlohmann::json>{{{"device", "test"}}}));
    ASSERT_TRUE(rig.slot.streams);
    // The new streams feed the same call: their microphone moves its counters.
    const auto before = rig.shared->stats->mic_callbacks.load();
    std::vector<std::int16_t> block(480, 7);
    rig.mic(block);
    EXPECT_EQ(rig.shared->stats->mic_callbacks.load(), before + 1);
}

TEST(MediaWatchdog, BothStoppedIsAMicrophoneStallAndASpeakerAloneIsASpeakerStall) {
    Rig both;
    for (int i = 0; i < 4; ++i) both.second(i == 0, i == 0);
    ASSERT_EQ(both.of("audio_reopen").size(), 1u);
    EXPECT_EQ(both.of("audio_reopen")[0]["reason"], "mic_stalled");
    Rig speaker;
    for (int i = 0; i < 4; ++i) speaker.second(true, i == 0);
    ASSERT_EQ(speaker.of("audio_reopen").size(), 1u);
    EXPECT_EQ(speaker.of("audio_reopen")[0]["reason"], "speaker_stalled");
}

TEST(MediaWatchdog, ThreeReopeningsThenOneGiveUpThenNothing) {
    Rig rig;
    rig.opening_fails = true;
    rig.second(true, true);
    for (int i = 0; i < 30; ++i) rig.second(false, false);
    EXPECT_EQ(rig.opens, 3);
    EXPECT_EQ(rig.names(), (std::vector<std::string>{"audio_reopen", "audio_error", "audio_reopen", "audio_error",
                                                     "audio_reopen", "audio_error", "audio_gave_up"}));
    std::vector<bool> fallbacks;
    for (auto& d : rig.of("audio_reopen")) fallbacks.push_back(d["fallback"].get<bool>());
    EXPECT_EQ(fallbacks, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(rig.of("audio_error")[1], (nlohmann::json{{"error", "device busy"}, {"fallback", false}}));
    EXPECT_EQ(rig.of("audio_gave_up"), (std::vector<nlohmann::json>{{{"reason", "mic_stalled"}}}));
    EXPECT_FALSE(rig.slot.streams);  // a failed reopening leaves the call without devices
    for (auto& stats : rig.of("stats")) EXPECT_LE(stats["reopens"].get<int>(), 3) << stats;
    EXPECT_EQ(rig.of("stats").back()["reopens"], 3);
}

TEST(MediaWatchdog, ReopeningsThatWorkStillCountTowardTheLimit) {
    Rig rig;
    rig.second(true, true);
    // Each opening works but the device stalls again at once.
    for (int i = 0; i < 20; ++i) rig.second(false, true);
    EXPECT_EQ(rig.opens, 3);
    EXPECT_EQ(rig.of("audio_open").size(), 3u);
    EXPECT_EQ(rig.of("audio_gave_up").size(), 1u);
}

// A sound source that stalls and then holds its stop: closing it must not
// hold the call's session, and it must stop feeding the call at once.
struct StuckStreams final : audio::AudioIo {
    struct Latch {
        std::mutex mutex;
        std::condition_variable cv;
        bool let_go = false;
        bool closed = false;
    };
    explicit StuckStreams(std::shared_ptr<Latch> l) : latch(std::move(l)) {}
    ~StuckStreams() override {
        std::unique_lock lock(latch->mutex);
        latch->cv.wait(lock, [&] { return latch->let_go; });
        latch->closed = true;
        latch->cv.notify_all();
    }
    std::optional<nlohmann::json> describe() const override { return nlohmann::json{{"device", "stuck"}}; }
    std::shared_ptr<Latch> latch;
};

TEST(MediaWatchdog, AStalledSourceThatWillNotStopDoesNotHoldTheSession) {
    Rig rig;
    rig.slot.close_limit = std::chrono::milliseconds(200);
    auto latch = std::make_shared<StuckStreams::Latch>();
    rig.slot.open = [&](audio::MicCallback m, audio::SpeakerCallback) -> Result<std::unique_ptr<audio::AudioIo>> {
        ++rig.opens;
        rig.mic = std::move(m);
        return std::unique_ptr<audio::AudioIo>(std::make_unique<StuckStreams>(latch));
    };
    // The first reopening replaces the test's plain streams with stuck ones.
    rig.second(true, true);
    for (int i = 0; i < 3; ++i) rig.second(false, true);
    ASSERT_EQ(rig.opens, 1);
    audio::MicCallback stuck_mic = rig.mic;

    // They stall too: the next reopening must close them, and cannot.
    auto ticks = std::async(std::launch::async, [&] {
        for (int i = 0; i < 3; ++i) rig.second(false, true);
    });
    const bool returned = ticks.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    {
        std::lock_guard lock(latch->mutex);
        latch->let_go = true;  // whatever happened, nothing waits on it past here
    }
    latch->cv.notify_all();
    ASSERT_TRUE(returned) << "the watchdog's tick waited for the stalled device to stop";
    ticks.get();
    EXPECT_EQ(rig.opens, 2) << "the devices were opened again meanwhile";
    EXPECT_EQ(rig.names(), (std::vector<std::string>{"audio_reopen", "audio_open", "audio_reopen", "audio_open"}));

    // The old source, still running on its way out, no longer feeds the call.
    const auto before = rig.shared->stats->mic_callbacks.load();
    std::vector<std::int16_t> block(480, 7);
    stuck_mic(block);
    EXPECT_EQ(rig.shared->stats->mic_callbacks.load(), before) << "two sources fed the call at once";
    rig.mic(block);
    EXPECT_EQ(rig.shared->stats->mic_callbacks.load(), before + 1);

    // It closes in its own time, off the session's thread.
    std::unique_lock lock(latch->mutex);
    EXPECT_TRUE(latch->cv.wait_for(lock, std::chrono::seconds(30), [&] { return latch->closed; }));
    lock.unlock();
    rig.slot.streams.reset();  // the second stuck opening, now free to go
}

}  // namespace
}  // namespace tarnwick::call::engine
