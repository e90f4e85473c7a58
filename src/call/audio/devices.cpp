#include "call/audio/devices.hpp"

#include "base/log.hpp"
#include "base/lazy/lazy.hpp"
#include "base/thread_name.hpp"
#include "call/audio/downmix.hpp"
#include "call/audio/stream_config.hpp"

#include <portaudio.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

namespace tarnwick::call::audio::imp {
namespace {

auto logger() { return log::get("call::audio::imp"); }

// Around every PortAudio call that is not the stream callback itself.
std::mutex& layer_lock() {
    static std::mutex m;
    return m;
}

std::string pa_text(PaError e) { return Pa_GetErrorText(e); }

PaSampleFormat pa_format(SampleFormat f) { return f == SampleFormat::I16 ? paInt16 : paFloat32; }

// One side of the open streams; the stream callback owns everything here
// but `closing`, which the closer sets before stopping it.
struct Side {
    PaStream* stream = nullptr;
    bool input = false;
    std::size_t channels = 1;
    bool i16 = false;
    MicCallback mic;
    SpeakerCallback speaker;
    std::vector<std::int16_t> scratch;
    std::atomic<bool> closing{false};
};

int on_block(const void* in, void* out, unsigned long frames, const PaStreamCallbackTimeInfo*,
             PaStreamCallbackFlags, void* user) {
    auto& side = *static_cast<Side*>(user);
    const std::size_t samples = frames * side.channels;
    if (side.input) {
        auto mono = side.i16 ? downmix_i16({static_cast<const std::int16_t*>(in), samples}, side.channels)
                             : downmix_f32({static_cast<const float*>(in), samples}, side.channels);
        side.mic(mono);
        return paContinue;
    }
    side.scratch.resize(frames);
    side.speaker(side.scratch);
    if (side.i16)
        spread_i16(side.scratch, {static_cast<std::int16_t*>(out), samples}, side.channels);
    else
        spread_f32(side.scratch, {static_cast<float*>(out), samples}, side.channels);
    return paContinue;
}

// PortAudio reports a lost device by ending the stream; nothing else notices.
void on_finished(void* user) {
    auto& side = *static_cast<Side*>(user);
    if (side.closing.load()) return;
    if (side.input)
        logger()->warn("call: input stream: {}", "the device stopped");
    else
        logger()->warn("call: output stream: {}", "the device stopped");
}

// Caller holds the layer lock.
void close_side(Side& side) {
    if (!side.stream) return;
    side.closing.store(true);
    // Stopping plays out what is buffered: a short tone closed right after
    // its length would otherwise be cut before the sound server played it.
    Pa_StopStream(side.stream);
    Pa_CloseStream(side.stream);
    side.stream = nullptr;
}

class Streams final : public AudioIo {
public:
    Streams(nlohmann::json info, std::unique_ptr<Side> input, std::unique_ptr<Side> output)
        : info_(std::move(info)), input_(std::move(input)), output_(std::move(output)) {}
    ~Streams() override {
        std::lock_guard hold(layer_lock());
        if (input_) close_side(*input_);
        if (output_) close_side(*output_);
        Pa_Terminate();
    }
    std::optional<nlohmann::json> describe() const override { return info_; }

private:
    nlohmann::json info_;
    std::unique_ptr<Side> input_;
    std::unique_ptr<Side> output_;
};

// 20 ms blocks, one encoder frame: fifty callbacks a second per stream, where
// the device's own choice for its lowest latency was hundreds of tiny ones.
// A frame is complete no sooner with smaller microphone blocks; smaller
// speaker blocks would save about 20 ms of delay at a quarter of the call's
// CPU (the sound library's threads wake once per block).
constexpr unsigned long block_frames = 20 * samples_per_ms;

PaStreamParameters params(PaDeviceIndex device, bool input, int channels, SampleFormat format) {
    const PaDeviceInfo* d = Pa_GetDeviceInfo(device);
    PaStreamParameters p{};
    p.device = device;
    p.channelCount = channels;
    p.sampleFormat = pa_format(format);
    p.suggestedLatency = d ? (input ? d->defaultLowInputLatency : d->defaultLowOutputLatency) : 0.05;
    return p;
}

// PortAudio lists no configuration ranges, so they are probed: channel counts
// upwards, 16-bit before float. The first one the device takes is the one
// `pick` would choose among all of them, so probing stops there.
Result<std::vector<ConfigRange>> probe(PaDeviceIndex device, bool input) {
    const PaDeviceInfo* d = Pa_GetDeviceInfo(device);
    if (!d) return fail("the audio device went away");
    const int most = std::min(input ? d->maxInputChannels : d->maxOutputChannels, 8);
    std::vector<ConfigRange> ranges;
    for (int ch = 1; ch <= most; ++ch) {
        for (SampleFormat f : {SampleFormat::I16, SampleFormat::F32}) {
            const PaStreamParameters p = params(device, input, ch, f);
            if (Pa_IsFormatSupported(input ? &p : nullptr, input ? nullptr : &p, sample_rate) ==
                paFormatIsSupported) {
                ranges.push_back({static_cast<std::uint16_t>(ch), static_cast<std::uint32_t>(sample_rate),
                                  static_cast<std::uint32_t>(sample_rate), f});
                return ranges;
            }
        }
    }
    return ranges;
}

Result<StreamConfig> default_config(PaDeviceIndex device, bool input) {
    const PaDeviceInfo* d = Pa_GetDeviceInfo(device);
    if (!d) return fail("the audio device went away");
    return StreamConfig{static_cast<std::uint16_t>(input ? d->maxInputChannels : d->maxOutputChannels),
                        static_cast<std::uint32_t>(d->defaultSampleRate), SampleFormat::F32};
}

// Builds and starts one side; caller holds the layer lock.
Result<std::unique_ptr<Side>> build(bool input, MicCallback mic, SpeakerCallback speaker, nlohmann::json& info_out) {
    const PaDeviceIndex device = input ? Pa_GetDefaultInputDevice() : Pa_GetDefaultOutputDevice();
    if (device == paNoDevice) return fail(input ? "no microphone" : "no speaker");
    auto config = pick(probe(device, input), [&] { return default_config(device, input); });
    if (!config) return fail(config.error());
    const PaDeviceInfo* d = Pa_GetDeviceInfo(device);
    info_out[input ? "input" : "output"] =
        info(d && d->name ? d->name : "", config->rate, config->channels, config->format);

    auto side = std::make_unique<Side>();
    side->input = input;
    side->channels = std::max<std::size_t>(config->channels, 1);
    side->i16 = config->format == SampleFormat::I16;
    side->mic = std::move(mic);
    side->speaker = std::move(speaker);
    side->scratch.reserve(8192);  // the callback resizes without allocating for usual blocks
    const PaStreamParameters p = params(device, input, config->channels, config->format);
    PaError e = Pa_OpenStream(&side->stream, input ? &p : nullptr, input ? nullptr : &p, sample_rate,
                              block_frames, paNoFlag, on_block, side.get());
    if (e != paNoError) {
        side->stream = nullptr;
        return fail(pa_text(e));
    }
    Pa_SetStreamFinishedCallback(side->stream, on_finished);
    e = Pa_StartStream(side->stream);
    if (e != paNoError) {
        close_side(*side);
        return fail(pa_text(e));
    }
    return side;
}

// `started` is called once the sound system is up, before any device opens.
Result<std::unique_ptr<AudioIo>> open_now(MicCallback mic, SpeakerCallback speaker, const std::function<void()>& started) {
    std::lock_guard hold(layer_lock());
    if (auto error = lazy::open(lazy::Library::portaudio)) {
        started();
        return fail(*error);
    }
    const PaError init = Pa_Initialize();
    started();
    if (init != paNoError) return fail(pa_text(init));
    nlohmann::json description = nlohmann::json::object();
    std::unique_ptr<Side> input, output;
    auto give_up = [&](std::string text) -> Result<std::unique_ptr<AudioIo>> {
        if (input) close_side(*input);
        Pa_Terminate();
        return fail(std::move(text));
    };
    if (mic) {
        auto side = build(true, std::move(mic), {}, description);
        if (!side) return give_up(side.error());
        input = std::move(*side);
    }
    if (speaker) {
        auto side = build(false, {}, std::move(speaker), description);
        if (!side) return give_up(side.error());
        output = std::move(*side);
    }
    return std::unique_ptr<AudioIo>(std::make_unique<Streams>(std::move(description), std::move(input), std::move(output)));
}

struct Pending {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<Result<std::unique_ptr<AudioIo>>> result;
    bool started = false;  // the sound system is up; the device limit runs from here
    bool abandoned = false;
};

}  // namespace

Result<std::unique_ptr<AudioIo>> open_within(MicCallback mic, SpeakerCallback speaker,
                                             std::chrono::milliseconds limit) {
    auto pending = std::make_shared<Pending>();
    try {
        std::thread([pending, mic = std::move(mic), speaker = std::move(speaker)]() mutable {
            name_this_thread("tarnwick-audio");
            auto result = open_now(std::move(mic), std::move(speaker), [&] {
                std::lock_guard lock(pending->mutex);
                pending->started = true;
                pending->done.notify_all();
            });
            std::unique_lock lock(pending->mutex);
            if (pending->abandoned) {
                lock.unlock();
                return;  // `result` closes here, on this thread, whenever the layer lets it
            }
            pending->result = std::move(result);
            pending->done.notify_all();
        }).detach();
    } catch (const std::system_error& e) {
        return fail(std::string("could not start the audio thread: ") + e.what());
    }
    std::unique_lock lock(pending->mutex);
    // Starting the sound system (the first time: finding every device) is
    // not the device's delay; a sound server that never answers still ends.
    const bool started = pending->done.wait_for(lock, start_limit, [&] { return pending->started; });
    if (!started || !pending->done.wait_for(lock, limit, [&] { return pending->result.has_value(); })) {
        pending->abandoned = true;
        return fail("the sound device did not answer in time");
    }
    return std::move(*pending->result);
}

void warm_up() {
    static std::once_flag once;
    std::call_once(once, [] {
        try {
            std::thread([] {
                name_this_thread("tarnwick-audio");
                std::lock_guard hold(layer_lock());
                if (auto error = lazy::open(lazy::Library::portaudio)) {
                    logger()->warn("the sound system did not start: {}", *error);
                    return;
                }
                // Kept up for the rest of the process, so each later opening
                // finds it started and only opens its device.
                if (const PaError e = Pa_Initialize(); e != paNoError)
                    logger()->warn("the sound system did not start: {}", pa_text(e));
            }).detach();
        } catch (const std::system_error& e) {
            logger()->warn("could not start the audio thread: {}", e.what());
        }
    });
}

Result<std::unique_ptr<AudioIo>> open(MicCallback mic, SpeakerCallback speaker) {
    return open_within(std::move(mic), std::move(speaker), open_limit);
}

}  // namespace tarnwick::call::audio::imp
