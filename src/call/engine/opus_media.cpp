#include "call/engine/opus_media.hpp"

#include "base/thread_name.hpp"

#include <opus/opus.h>

#include <system_error>
#include <thread>

namespace tarnwick::call::engine {

void run_encoder(EncoderInputs in) {
    int err = OPUS_OK;
    OpusEncoder* enc = opus_encoder_create(audio::sample_rate, 1, OPUS_APPLICATION_VOIP, &err);
    if (err != OPUS_OK || enc == nullptr) {
        in.diag("failed", {{"error", std::string("opus encoder: ") + opus_strerror(err)}});
        return;
    }
    // Settings that fail leave the codec's defaults, which still work.
    opus_encoder_ctl(enc, OPUS_SET_BITRATE(32000));
    opus_encoder_ctl(enc, OPUS_SET_INBAND_FEC(1));
    opus_encoder_ctl(enc, OPUS_SET_PACKET_LOSS_PERC(10));
    // Half the encoder's work of its default 10, for a voice at this bitrate
    // all but the same; encoding was the call's largest single cost.
    opus_encoder_ctl(enc, OPUS_SET_COMPLEXITY(encoder_complexity));

    std::vector<std::int16_t> pending;
    pending.reserve(3840);
    std::vector<std::uint8_t> packet(packet_bytes);
    std::size_t start = 0;
    for (;;) {
        bool quiet = false;
        auto block = in.blocks.recv_for(quiet_fill, quiet);
        if (!block && !quiet) break;
        if (block) {
            pending.insert(pending.end(), block->begin(), block->end());
        } else {
            // A microphone that stopped calling back still sends silence:
            // the peer takes a stream without packets for a dead path.
            pending.insert(pending.end(), std::size_t(quiet_fill.count()) * audio::samples_per_ms, std::int16_t{0});
        }
        while (pending.size() - start >= std::size_t(frame_samples)) {
            const int k = opus_encode(enc, pending.data() + start, frame_samples, packet.data(),
                                      opus_int32(packet.size()));
            start += frame_samples;
            if (k < 0) continue;
            if (!in.track.connected()) continue;
            auto failure = in.track.write(std::span(packet.data(), std::size_t(k)), std::chrono::milliseconds(20));
            if (!failure) {
                in.stats->sent.fetch_add(1);
            } else if (in.stats->send_errors.fetch_add(1) == 0) {
                in.diag("send_error", {{"error", *failure}});
            }
        }
        pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(start));
        start = 0;
    }
    opus_encoder_destroy(enc);
}

std::optional<std::string> start_encoder(EncoderInputs inputs) {
    try {
        std::thread([inputs = std::move(inputs)]() mutable {
            name_this_thread("tarnwick-opus");
            run_encoder(std::move(inputs));
        }).detach();
    } catch (const std::system_error& e) {
        return e.what();
    }
    return std::nullopt;
}

RemoteTrack::RemoteTrack(std::shared_ptr<Shared> shared, Diag diag, const std::string& codec, int channels)
    : shared_(std::move(shared)), pcm_(decode_samples) {
    diag("remote_track", {{"codec", codec}, {"channels", channels}});
    int err = OPUS_OK;
    decoder_ = opus_decoder_create(audio::sample_rate, 1, &err);
    if (err != OPUS_OK) {
        decoder_ = nullptr;
        diag("failed", {{"error", std::string("opus decoder: ") + opus_strerror(err)}});
    }
}

RemoteTrack::~RemoteTrack() {
    if (decoder_) opus_decoder_destroy(decoder_);
}

bool RemoteTrack::decode(const std::uint8_t* data, std::size_t size, int room, bool fec) {
    const int m = opus_decode(decoder_, data, opus_int32(size), pcm_.data(), room, fec ? 1 : 0);
    if (m < 0) return false;
    queue_playout(*shared_, std::span(pcm_.data(), std::size_t(m)));
    return true;
}

void RemoteTrack::on_packet(std::uint16_t seq, std::span<const std::uint8_t> payload) {
    if (!decoder_) return;
    auto& stats = *shared_->stats;
    stats.received.fetch_add(1);
    int missing = 0;
    if (last_seq_) {
        const std::uint16_t step = std::uint16_t(seq - *last_seq_);
        if (step == 0 || step >= 0x8000) return;  // a repeat, or late
        missing = step - 1;
    }
    last_seq_ = seq;
    if (missing > 0 && missing <= conceal_limit) {
        // Concealment runs for one frame at a time; the codec's whole buffer
        // would be 120 ms of made-up sound.
        for (int i = 0; i < missing - 1; ++i) decode(nullptr, 0, frame_samples, false);
        if (payload.empty() || !decode(payload.data(), payload.size(), frame_samples, true))
            decode(nullptr, 0, frame_samples, false);
    }
    // An empty payload stands for one lost frame.
    const bool ok = payload.empty() ? decode(nullptr, 0, frame_samples, false)
                                    : decode(payload.data(), payload.size(), decode_samples, false);
    if (!ok) stats.decode_errors.fetch_add(1);
}

}  // namespace tarnwick::call::engine
