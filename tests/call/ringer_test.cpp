/*
 * Drives Ringer against a fake speaker, whose pull stands for the device asking for samples. Each
 * test starts a ringer or a blip, waits for the stream to open, pulls blocks and compares them
 * with the pure sample functions, then waits for the release. The opener and LIVE are shared by
 * the whole process, so the fixture puts in its own opener before a test and clears both
 * afterwards. Openings happen on other threads, which is why tests wait for an index before they
 * pull from it.
 */
#include "call/ringer.hpp"

#include "base/log.hpp"
#include "call_signal/live_registry.hpp"
#include "call/ring_tones.hpp"
#include "support/fake_speaker.hpp"
#include "support/log_capture.hpp"
#include "support/log_count.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace tarnwick::call {
namespace {

using test::FakeSpeaker;

std::vector<std::int16_t> expected_ring(bool incoming, std::uint64_t from, std::size_t n) {
    std::vector<std::int16_t> out;
    for (std::uint64_t p = from; p < from + n; ++p) out.push_back(ring_sample(p, incoming));
    return out;
}

// Waits for a log line written on another thread.
bool logged(const test::LogCapture& log, std::string_view text, int times) {
    // The deadline turns a line that never comes into a failed expectation instead of a hang. More
    // lines than asked for also count as success.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (test::count_containing(log, text) < times) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

class RingerTest : public ::testing::Test {
protected:
    void SetUp() override { Ringer::use_opener(speaker.opener()); }
    void TearDown() override {
        // Blip threads hold the fake until they release it.
        for (std::size_t i = 0; i < speaker.openings(); ++i)
            if (!speaker.failure) speaker.wait_released(i);
        // The opener outlasts a single test, so it is cleared before the fake it came from is
        // destroyed with the fixture.
        Ringer::use_opener({});
        std::lock_guard hold(LIVE.mutex);
        LIVE.live.reset();
    }
    FakeSpeaker speaker;
};

TEST_F(RingerTest, RingAndRingbackPlayTheirToneUntilDropped) {
    for (bool incoming : {true, false}) {
        // Openings are numbered from 0 over the whole test, so the incoming ring gets index 0 and
        // the ringback index 1.
        const std::size_t index = speaker.openings();
        auto ringer = Ringer::start(incoming);
        ASSERT_TRUE(ringer);
        EXPECT_EQ(ringer->incoming(), incoming);
        ASSERT_TRUE(speaker.wait_openings(index + 1));
        EXPECT_FALSE(speaker.asked_microphone(index)) << "tones open the speaker only";
        EXPECT_EQ(speaker.pull(index, 4800), expected_ring(incoming, 0, 4800));
        EXPECT_EQ(speaker.pull(index, 960), expected_ring(incoming, 4800, 960)) << "continues across blocks";
        EXPECT_FALSE(speaker.released(index));

        ringer.reset();  // the call was accepted
        // Silence is expected on the very next pull, while the closing may come later and is
        // waited for.
        EXPECT_EQ(speaker.pull(index, 960), std::vector<std::int16_t>(960, 0)) << "silent at once";
        EXPECT_TRUE(speaker.wait_released(index)) << "and the stream closes";
    }
}

TEST_F(RingerTest, MovingARingerKeepsOneToneAndReplacingStopsTheOld) {
    auto first = Ringer::start(true);
    ASSERT_TRUE(speaker.wait_openings(1));
    Ringer kept = std::move(*first);
    // The optional still holds the moved-from ringer, so this destroys an emptied object, which
    // must not stop the tone that kept now owns.
    first.reset();
    EXPECT_FALSE(speaker.released(0));
    EXPECT_NE(speaker.pull(0, 480), std::vector<std::int16_t>(480, 0));

    // Assigning over a sounding ringer has to end its tone: stream 0 is released while stream 1
    // plays on.
    kept = std::move(*Ringer::start(false));
    ASSERT_TRUE(speaker.wait_openings(2));
    EXPECT_TRUE(speaker.wait_released(0));
    EXPECT_FALSE(speaker.released(1));
}

TEST_F(RingerTest, NoSpeakerGivesNoRingerAndWarnsOncePerAttempt) {
    test::LogCapture log("call");
    speaker.failure = "no speaker";
    EXPECT_FALSE(Ringer::start(true));
    EXPECT_FALSE(Ringer::start(false));
    EXPECT_EQ(test::count_containing(log, "call: no ringer: no speaker"), 2);
    Ringer::use_opener({});  // a computer where no device layer was put in
    EXPECT_FALSE(Ringer::start(true));
    EXPECT_EQ(test::count_containing(log, "call: no ringer: no audio devices"), 1);
}

TEST_F(RingerTest, ADeviceThatAnswersLateStillGetsARingerThatSoundsOnceOpen) {
    std::mutex mutex;
    std::condition_variable answer;
    bool go = false;
    Ringer::use_opener([&](audio::MicCallback mic, audio::SpeakerCallback out) {
        std::unique_lock lock(mutex);
        // Holds the opening back until the test sets go, like a device that is slow to answer. The
        // lambda refers to locals of the test, so the test must not end while an opener still
        // waits here.
        answer.wait(lock, [&] { return go; });
        return speaker.opener()(std::move(mic), std::move(out));
    });
    const auto asked = std::chrono::steady_clock::now();
    auto ringer = Ringer::start(true);
    // An expectation rather than an assertion: returning here would leave go unset and the opener
    // waiting on locals that are gone.
    EXPECT_TRUE(ringer) << "the sound server may still answer";
    EXPECT_LT(std::chrono::steady_clock::now() - asked, Ringer::k_open_wait + std::chrono::seconds(2))
        << "the caller waited for the device";
    {
        // Setting go under the mutex means the waiter cannot check it, miss the notification and
        // then sleep on.
        std::lock_guard hold(mutex);
        go = true;
    }
    answer.notify_all();
    ASSERT_TRUE(speaker.wait_openings(1));
    // The tone starts at sample 0 on the first pull, so the time spent waiting for the device cuts
    // nothing off the ring.
    EXPECT_EQ(speaker.pull(0, 480), expected_ring(true, 0, 480));
    ringer.reset();
    EXPECT_TRUE(speaker.wait_released(0));
}

TEST_F(RingerTest, BlipPlaysItsToneOnceAndClosesItsStreamOnceTheDeviceTookIt) {
    ASSERT_TRUE(Ringer::blip());
    ASSERT_TRUE(speaker.wait_openings(1));
    std::vector<std::int16_t> expected;
    // The tone fills 300 ms or 14400 samples, and 7200 zeros follow for the 150 ms of silence,
    // 21600 in all. The two pulls of 2400 and 19200 take exactly that many.
    for (std::uint64_t p = 0; p < 21600; ++p) expected.push_back(blip_sample(p));
    EXPECT_EQ(speaker.pull(0, 2400), std::vector<std::int16_t>(expected.begin(), expected.begin() + 2400));
    // A device that is slow to take the sound (a sound server waking its
    // output) still gets all of it: longer than the sound lasts, the stream stays.
    EXPECT_FALSE(speaker.wait_released(0, std::chrono::milliseconds(1000)));
    EXPECT_EQ(speaker.pull(0, 19200), std::vector<std::int16_t>(expected.begin() + 2400, expected.end()))
        << "the tone, then 150 ms of silence";
    EXPECT_TRUE(speaker.wait_released(0));
}

TEST_F(RingerTest, ADeviceThatNeverTakesTheBlipHasItsStreamClosedAfterTheLimit) {
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Ringer::blip());
    ASSERT_TRUE(speaker.wait_openings(1));
    EXPECT_TRUE(speaker.wait_released(0, Ringer::k_blip_wait_limit + std::chrono::seconds(5)));
    // The clock was read before blip(), so the time measured cannot fall short of the limit if the
    // stream stayed open that long.
    EXPECT_GE(std::chrono::steady_clock::now() - start, Ringer::k_blip_wait_limit);
    EXPECT_TRUE(Ringer::blip()) << "and the next message can sound again";
    ASSERT_TRUE(speaker.wait_openings(2));
    // Taking all the samples lets this stream close at once, so TearDown need not sit through the
    // time limit.
    speaker.pull(1, 21600);
}

TEST_F(RingerTest, BlipIsSilentDuringACallButNotWhileOneRings) {
    {
        std::lock_guard hold(LIVE.mutex);
        LIVE.live = Live{"c-1", {}};
    }
    EXPECT_FALSE(Ringer::blip());
    // The blip is refused before a device is asked for, not opened and then muted.
    EXPECT_EQ(speaker.openings(), 0u);
    {
        std::lock_guard hold(LIVE.mutex);
        LIVE.live.reset();
    }
    auto ring = Ringer::start(true);  // ringing, no engine yet
    ASSERT_TRUE(speaker.wait_openings(1));
    EXPECT_TRUE(Ringer::blip());
    // The ring keeps stream 0, so the blip opens a second stream beside it as index 1.
    ASSERT_TRUE(speaker.wait_openings(2));
    speaker.pull(1, 21600);
    EXPECT_TRUE(speaker.wait_released(1));
}

TEST_F(RingerTest, OneBlipAtATime) {
    ASSERT_TRUE(Ringer::blip());
    // Nothing waits for the device between these calls, so the first blip must count as playing
    // from the moment blip() returns, even before its stream opens.
    EXPECT_FALSE(Ringer::blip()) << "a burst of messages makes one sound";
    EXPECT_FALSE(Ringer::blip());
    ASSERT_TRUE(speaker.wait_openings(1));
    speaker.pull(0, 21600);
    ASSERT_TRUE(speaker.wait_released(0));
    EXPECT_TRUE(Ringer::blip()) << "the next message plays once the first sound is over";
    EXPECT_TRUE(speaker.wait_openings(2));
    // Exactly two openings show that the refused blips were dropped and not queued for later.
    EXPECT_EQ(speaker.openings(), 2u);
    speaker.pull(1, 21600);
}

TEST_F(RingerTest, BlipWithoutASpeakerIsADebugNote) {
    test::LogCapture log("call");
    auto logger = log::get("call");
    const auto level = logger->level();
    // The note is written at debug level, which the logger may be filtering out. The logger is
    // shared by name, so the old level is put back at the end.
    logger->set_level(spdlog::level::debug);
    speaker.failure = "no speaker";
    // Still true without a speaker: the failure only shows on the blip's own thread, so the test
    // has to wait for the log line.
    ASSERT_TRUE(Ringer::blip());
    EXPECT_TRUE(logged(log, "debug: no sound for a message: no speaker", 1));
    logger->set_level(level);
}

}  // namespace
}  // namespace tarnwick::call
