/*
 * Simulates an audio device with one paced thread per opening. The opener built here shares a
 * single probe among its openings, so tone position, onsets and counters carry on when a device is
 * reopened. In each period the microphone callback is served first, then the speaker callback,
 * whose block goes to the detector. Releasing the returned object stops the thread and waits for
 * it.
 */
#include "call/audio/fake_device.hpp"

#include "base/thread_name.hpp"

#include <thread>
#include <vector>

namespace tarnwick::call::audio {

namespace {

class FakeStreams final : public AudioIo {
public:
    // The thread is the last member, so the description is complete before it starts, and
    // destruction stops and joins it before anything else goes. The closure holds its own share of
    // the probe, which keeps it alive while the thread runs.
    FakeStreams(FakeSpec spec, std::shared_ptr<FakeProbe> probe, MicCallback mic, SpeakerCallback speaker)
        : info_(describe_fake(spec, bool(mic), bool(speaker))),
          thread_([spec, probe = std::move(probe), mic = std::move(mic),
                   speaker = std::move(speaker)](std::stop_token stop) mutable {
              name_this_thread("tarnwick-audio");
              run(stop, spec, *probe, mic, speaker);
          }) {}

    std::optional<nlohmann::json> describe() const override { return info_; }

private:
    static nlohmann::json describe_fake(const FakeSpec& spec, bool mic, bool speaker) {
        auto side = [](std::string name) {
            return nlohmann::json{{"device", std::move(name)}, {"rate", sample_rate}, {"channels", 1},
                                  {"format", "I16"}};
        };
        nlohmann::json info = nlohmann::json::object();
        if (mic) info["input"] = side(spec.tone ? "fake tone" : "fake silence");
        if (speaker) info["output"] = side("fake listener");
        return info;
    }

    static void run(std::stop_token stop, const FakeSpec& spec, FakeProbe& probe, MicCallback& mic,
                    SpeakerCallback& speaker) {
        const auto period = std::chrono::milliseconds(spec.block_ms);
        std::vector<std::int16_t> in(std::size_t(spec.block_ms) * samples_per_ms);
        std::vector<std::int16_t> out(in.size());
        auto next = Clock::now() + period;
        while (!stop.stop_requested()) {
            std::this_thread::sleep_until(next);
            const auto now = Clock::now();
            // Advancing from the due time rather than from the wake-up keeps the average pace
            // exact. With 10 ms blocks, a wake-up 30 ms late is made up by running the next blocks
            // without sleeping; one more than 110 ms late restarts the schedule.
            next += period;
            // A thread that fell far behind starts afresh rather than bursting.
            if (now - next > 10 * period) next = now + period;
            // Time keeps running during a stall, but no callback is made and the block count
            // stands still.
            if (probe.stalled.load()) continue;
            if (mic) {
                if (probe.source) {
                    probe.source->fill(in, now);
                } else {
                    std::fill(in.begin(), in.end(), std::int16_t{0});
                }
                mic(in);
            }
            if (speaker) {
                speaker(out);
                probe.detector.hear(out, now);
            }
            probe.blocks.fetch_add(1, std::memory_order_relaxed);
        }
    }

    nlohmann::json info_;
    std::jthread thread_;
};

}  // namespace

FakeProbe::FakeProbe(const FakeSpec& spec) : detector(spec.listen_hz) {
    if (spec.tone) source.emplace(*spec.tone);
}

FakeAudio fake_audio(FakeSpec spec) {
    auto probe = std::make_shared<FakeProbe>(spec);
    Opener open = [spec, probe](MicCallback mic, SpeakerCallback speaker) -> Result<std::unique_ptr<AudioIo>> {
        // Checked before the counter, so refused openings do not show in `opens`.
        if (!spec.fail.empty()) return fail(spec.fail);
        probe->opens.fetch_add(1);
        return std::unique_ptr<AudioIo>(std::make_unique<FakeStreams>(spec, probe, std::move(mic), std::move(speaker)));
    };
    return {std::move(open), std::move(probe)};
}

}  // namespace tarnwick::call::audio
