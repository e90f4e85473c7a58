// The media pipeline without a network: what the microphone callback sends
// on, what the speaker plays from the playout queue, the encoder's 20 ms
// frames and its gate on the connection, the playout queue's drain of
// standing delay, and the decoder's handling of real, empty, broken, lost
// and late packets.
#include "call/audio/tone.hpp"
#include "call/engine/media_shared.hpp"
#include "call/engine/opus_media.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <opus/opus.h>

#include <numeric>

namespace tarnwick::call::engine {
namespace {

std::vector<std::int16_t> ramp(std::size_t n, int start = 1) {
    std::vector<std::int16_t> v(n);
    std::iota(v.begin(), v.end(), std::int16_t(start));
    return v;
}

TEST(MicCallback, CountsPeaksAndSendsWhatTheMicHeardOrSilenceWhenMuted) {
    struct Case {
        const char* name;
        std::vector<std::int16_t> block;
        bool muted;
        std::uint32_t peak;
    };
    const std::vector<Case> cases{
        {"plain", {3, -7, 5}, false, 7},
        {"most negative counts as 32768", {-32768, 12}, false, 32768},
        {"muted still measures the device", {100, -200}, true, 200},
        {"empty block", {}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto [shared, rx] = make_shared_state();
        shared->muted = c.muted;
        auto [mic, speaker] = callbacks(shared);
        mic(c.block);
        EXPECT_EQ(shared->stats->mic_callbacks, 1u);
        EXPECT_EQ(shared->stats->mic_samples, c.block.size());
        EXPECT_EQ(shared->stats->mic_peak, c.peak);
        auto sent = rx.recv();
        ASSERT_TRUE(sent);
        EXPECT_EQ(*sent, c.muted ? std::vector<std::int16_t>(c.block.size(), 0) : c.block);
    }
}

TEST(MicChannel, ClosesForTheEncoderOnlyWhenStateAndEveryCallbackAreGone) {
    auto [shared, rx] = make_shared_state();
    auto pair = std::make_optional(callbacks(shared));
    shared.reset();
    pair->first(std::vector<std::int16_t>{1, 2});
    EXPECT_EQ(rx.recv(), (std::vector<std::int16_t>{1, 2}));
    pair.reset();
    EXPECT_FALSE(rx.recv());
}

TEST(MicChannel, KeepsAboutOneSecondDroppingTheOldestBlocks) {
    auto [tx, rx] = make_mic_channel();
    for (int i = 0; i < 200; ++i) tx.send(std::vector<std::int16_t>(480, std::int16_t(i)));  // 2 s
    std::size_t samples = 0;
    std::optional<std::int16_t> first;
    {
        MicSender gone = std::move(tx);
    }
    while (auto block = rx.recv()) {
        if (!first) first = block->front();
        samples += block->size();
    }
    EXPECT_EQ(samples, mic_queue_limit);
    EXPECT_EQ(first, 100);  // the newest second survives
}

TEST(Speaker, WaitsForFortyMillisecondsThenPlaysTheQueueThenZerosAndCountsTheUnderrun) {
    auto [shared, rx] = make_shared_state();
    auto [mic, speaker] = callbacks(shared);
    std::vector<std::int16_t> block(480, 99);
    queue_playout(*shared, ramp(100));
    speaker(block);
    EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](auto s) { return s == 0; })) << "not yet 40 ms";
    EXPECT_EQ(shared->stats->underrun_samples, 480u);
    queue_playout(*shared, ramp(playout_prime - 100, 101));
    speaker(block);
    EXPECT_EQ(block[0], 1);
    EXPECT_EQ(block[479], 480);
    for (int i = 0; i < 3; ++i) speaker(block);  // all 1920 played
    EXPECT_EQ(block[479], 1920);
    EXPECT_EQ(shared->stats->underrun_samples, 480u);
    queue_playout(*shared, ramp(100));
    speaker(block);  // the 100, then the queue runs dry
    EXPECT_EQ(block[99], 100);
    EXPECT_TRUE(std::all_of(block.begin() + 100, block.end(), [](auto s) { return s == 0; }));
    EXPECT_EQ(shared->stats->underrun_samples, 860u);
    queue_playout(*shared, ramp(100));
    speaker(block);
    EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](auto s) { return s == 0; })) << "builds up again";
    EXPECT_EQ(shared->stats->underrun_samples, 1340u);
    EXPECT_EQ(shared->stats->speaker_callbacks, 7u);
}

TEST(Playout, EmptiesAQueueLongerThanOneSecondBeforeAppending) {
    struct Case {
        std::size_t queued;
        std::size_t after;
    };
    for (auto c : {Case{48000, 48960}, Case{48001, 960}}) {
        SCOPED_TRACE(c.queued);
        auto [shared, rx] = make_shared_state();
        queue_playout(*shared, std::vector<std::int16_t>(c.queued, 1));
        queue_playout(*shared, std::vector<std::int16_t>(960, 2));
        EXPECT_EQ(shared->playout.size(), c.after);
        EXPECT_EQ(shared->playout.back(), 2);
    }
}

// Packets of 20 ms arrive `per_burst` at a time every `per_burst` x 20 ms
// while the speaker takes 10 ms blocks, starting with `standing` queued:
// the queue's length after each simulated second, and what was drained.
struct PlayoutRun {
    std::vector<std::size_t> queued_each_second;
    std::uint64_t drained = 0;
};
PlayoutRun play(std::size_t standing, int per_burst, int seconds) {
    auto [shared, rx] = make_shared_state();
    queue_playout(*shared, std::vector<std::int16_t>(standing, 1));
    auto [mic, speaker] = callbacks(shared);
    std::vector<std::int16_t> block(480);
    PlayoutRun run;
    for (int tick = 0; tick < seconds * 100; ++tick) {  // 10 ms each
        if (tick % (2 * per_burst) == 0)
            for (int i = 0; i < per_burst; ++i) queue_playout(*shared, std::vector<std::int16_t>(960, 2));
        speaker(block);
        if ((tick + 1) % 100 == 0) {
            std::lock_guard lock(shared->playout_mutex);
            run.queued_each_second.push_back(shared->playout.size());
        }
    }
    run.drained = shared->stats->drained_samples;
    return run;
}

TEST(Playout, AStandingQueueDrainsToTheWorkingDepthWhileJitterKeepsItsAudio) {
    struct Case {
        const char* what;
        std::size_t standing;
        int per_burst;
        bool drains;
    };
    for (auto c : {Case{"700 ms late after a slow device opening", 700 * 48, 1, true},
                   Case{"150 ms after a path change", 150 * 48, 1, true},
                   Case{"even packets, nothing standing", 0, 1, false},
                   Case{"bursts of three packets, nothing standing", 0, 3, false}}) {
        SCOPED_TRACE(c.what);
        const auto run = play(c.standing, c.per_burst, 3);
        EXPECT_EQ(run.drained != 0, c.drains);
        // By the second second the delay is back to jitter's share.
        for (std::size_t s = 1; s < run.queued_each_second.size(); ++s)
            EXPECT_LE(run.queued_each_second[s], playout_depth + std::size_t(c.per_burst) * 960) << "second " << s;
    }
}

struct Written {
    std::vector<std::vector<std::uint8_t>> packets;
    std::vector<std::chrono::nanoseconds> durations;
};

struct EncoderRun {
    std::shared_ptr<Stats> stats = std::make_shared<Stats>();
    Written written;
    std::vector<std::pair<std::string, nlohmann::json>> diags;

    // Feeds the blocks through a real encoder into a recording track.
    void run(const std::vector<std::size_t>& blocks, bool connected = true,
             std::optional<std::string> refuse = std::nullopt) {
        auto [tx, rx] = make_mic_channel();
        for (auto n : blocks) tx.send(std::vector<std::int16_t>(n, 1000));
        { MicSender gone = std::move(tx); }
        TrackSink track{
            [connected] { return connected; },
            [this, refuse](std::span<const std::uint8_t> p, std::chrono::nanoseconds d) -> std::optional<std::string> {
                if (refuse) return refuse;
                written.packets.emplace_back(p.begin(), p.end());
                written.durations.push_back(d);
                return std::nullopt;
            }};
        run_encoder({std::move(rx), track, stats,
                     [this](std::string_view e, nlohmann::json d) { diags.emplace_back(std::string(e), std::move(d)); }});
    }
};

TEST(Encoder, CutsTwentyMillisecondFramesAcrossBlockBoundaries) {
    struct Case {
        std::size_t block;
        int blocks;
        std::size_t packets;
    };
    for (auto c : {Case{441, 10, 4}, Case{480, 9, 4}, Case{1024, 3, 3}}) {
        SCOPED_TRACE(c.block);
        EncoderRun run;
        run.run(std::vector<std::size_t>(std::size_t(c.blocks), c.block));
        EXPECT_EQ(run.written.packets.size(), c.packets);
        EXPECT_EQ(run.stats->sent, c.packets);
        for (auto d : run.written.durations) EXPECT_EQ(d, std::chrono::milliseconds(20));
    }
}

TEST(Encoder, SendsNothingBeforeTheConnectionIsUp) {
    EncoderRun run;
    run.run(std::vector<std::size_t>(10, 960), false);
    EXPECT_TRUE(run.written.packets.empty());
    EXPECT_EQ(run.stats->sent, 0u);
    EXPECT_EQ(run.stats->send_errors, 0u);
}

TEST(Encoder, ReportsOnlyTheFirstRefusedWrite) {
    EncoderRun run;
    run.run({960, 960}, true, "track write: flushing");
    EXPECT_EQ(run.stats->send_errors, 2u);
    ASSERT_EQ(run.diags.size(), 1u);
    EXPECT_EQ(run.diags[0].first, "send_error");
    EXPECT_EQ(run.diags[0].second, (nlohmann::json{{"error", "track write: flushing"}}));
}

std::vector<std::uint8_t> one_opus_frame() {
    int err = 0;
    OpusEncoder* enc = opus_encoder_create(48000, 1, OPUS_APPLICATION_VOIP, &err);
    std::vector<std::int16_t> pcm(960, 500);
    std::vector<std::uint8_t> out(4000);
    const int k = opus_encode(enc, pcm.data(), 960, out.data(), 4000);
    opus_encoder_destroy(enc);
    out.resize(std::size_t(std::max(k, 0)));
    return out;
}

TEST(RemoteTrack, DecodesPacketsConcealsAnEmptyOneAsOneFrameAndCountsBrokenOnes) {
    auto [shared, rx] = make_shared_state();
    std::vector<std::pair<std::string, nlohmann::json>> diags;
    RemoteTrack track(shared, [&](std::string_view e, nlohmann::json d) { diags.emplace_back(std::string(e), d); },
                      "audio/opus", 2);
    ASSERT_EQ(diags.size(), 1u);
    EXPECT_EQ(diags[0].second, (nlohmann::json{{"codec", "audio/opus"}, {"channels", 2}}));

    track.on_packet(1, one_opus_frame());
    EXPECT_EQ(shared->playout.size(), 960u);
    track.on_packet(2, {});
    EXPECT_EQ(shared->playout.size(), 1920u);
    const std::vector<std::uint8_t> broken{0xff, 0xff, 0xff};
    track.on_packet(3, broken);
    EXPECT_EQ(shared->playout.size(), 1920u);
    EXPECT_EQ(shared->stats->received, 3u);
    EXPECT_EQ(shared->stats->decode_errors, 1u);
}

// 20 ms packets of a steady tone from an encoder set as a call's, with its
// in-band error correction.
std::vector<std::vector<std::uint8_t>> tone_packets(int count) {
    int err = 0;
    OpusEncoder* enc = opus_encoder_create(48000, 1, OPUS_APPLICATION_VOIP, &err);
    opus_encoder_ctl(enc, OPUS_SET_BITRATE(32000));
    opus_encoder_ctl(enc, OPUS_SET_INBAND_FEC(1));
    opus_encoder_ctl(enc, OPUS_SET_PACKET_LOSS_PERC(10));
    std::vector<std::vector<std::uint8_t>> out;
    std::vector<std::int16_t> pcm(960);
    for (int n = 0, at = 0; n < count; ++n) {
        for (auto& s : pcm) s = std::int16_t(8000 * std::sin(2 * M_PI * 1000 * double(at++) / 48000));
        std::vector<std::uint8_t> packet(4000);
        packet.resize(std::size_t(std::max(0, opus_encode(enc, pcm.data(), 960, packet.data(), 4000))));
        out.push_back(std::move(packet));
    }
    opus_encoder_destroy(enc);
    return out;
}

TEST(RemoteTrack, MakesUpEveryMissingFrameOfAShortLossButNothingOfAnOutageOrALatePacket) {
    struct Case {
        const char* what;
        std::vector<std::uint16_t> seqs;  // the packets that arrive, in order
        std::size_t frames;               // 20 ms frames queued in the end
    };
    const std::vector<Case> cases = {
        {"none lost", {10, 11, 12, 13}, 4},
        {"one lost, rebuilt from the next", {10, 12, 13}, 4},
        {"three lost in a row", {10, 14}, 5},
        {"five lost, the most made up", {10, 16}, 7},
        {"six lost: the path was down", {10, 17}, 2},
        {"a repeat and a late one", {10, 11, 11, 12, 10, 13}, 4},
        {"across the sequence's wrap", {65534, 65535, 1, 2}, 5},
    };
    const auto packets = tone_packets(8);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto [shared, rx] = make_shared_state();
        RemoteTrack track(shared, [](std::string_view, nlohmann::json) {}, "audio/opus", 1);
        for (std::size_t i = 0; i < c.seqs.size(); ++i) track.on_packet(c.seqs[i], packets[i % packets.size()]);
        EXPECT_EQ(shared->playout.size(), c.frames * 960);
        EXPECT_EQ(shared->stats->decode_errors, 0u);
    }
}

TEST(RemoteTrack, ALostFrameRebuiltFromTheNextPacketStillHoldsTheTone) {
    const auto packets = tone_packets(30);
    auto [shared, rx] = make_shared_state();
    RemoteTrack track(shared, [](std::string_view, nlohmann::json) {}, "audio/opus", 1);
    // Every third packet from the tenth on is lost: one in three frames
    // comes only from its successor's error correction.
    for (std::uint16_t seq = 0; seq < packets.size(); ++seq)
        if (seq < 10 || seq % 3 != 0) track.on_packet(seq, packets[seq]);
    ASSERT_EQ(shared->playout.size(), packets.size() * 960);
    std::vector<std::int16_t> played(shared->playout.begin(), shared->playout.end());
    for (std::size_t frame = 12; frame < packets.size(); frame += 3) {
        SCOPED_TRACE(frame);
        EXPECT_GT(audio::tone_level(std::span(played).subspan(frame * 960, 960), 1000), 4000.0);
    }
}

}  // namespace
}  // namespace tarnwick::call::engine
