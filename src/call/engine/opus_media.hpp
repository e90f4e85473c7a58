// The Opus ends of a call: the encoder thread ("tarnwick-opus") that cuts
// microphone blocks into 20 ms frames and writes them to the audio track,
// and the remote track's decoder that turns the peer's packets into samples
// for the playout queue.
#pragma once
#include "call/engine/media_shared.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

struct OpusDecoder;

namespace tarnwick::call::engine {

inline constexpr int frame_samples = 960;  // 20 ms
inline constexpr std::size_t packet_bytes = 4000;
inline constexpr int decode_samples = 5760;  // 120 ms, Opus's longest packet
inline constexpr int encoder_complexity = 5;
// How long the encoder waits for the microphone before it sends that much
// silence in its place.
inline constexpr std::chrono::milliseconds quiet_fill{100};

// The local audio track as the encoder sees it.
struct TrackSink {
    // False until the peer connection is connected: frames made before then
    // are dropped, since queued ones would arrive in a burst and stay as
    // standing delay.
    std::function<bool()> connected;
    // Writes one encoded frame; the error text when the track refused it.
    std::function<std::optional<std::string>(std::span<const std::uint8_t>, std::chrono::nanoseconds)> write;
};

struct EncoderInputs {
    MicReceiver blocks;
    TrackSink track;
    std::shared_ptr<Stats> stats;
    Diag diag;
};

// The encoder loop itself; returns when the microphone channel closes.
void run_encoder(EncoderInputs inputs);

// Starts run_encoder on a detached thread; the system's error text when the
// thread could not be made.
std::optional<std::string> start_encoder(EncoderInputs inputs);

// The peer's audio track: one decoder per track. Packets come one at a time
// from the stack's streaming thread.
class RemoteTrack {
public:
    // Reports "remote_track" and makes the decoder; on failure reports
    // "failed" and the track drops every packet.
    RemoteTrack(std::shared_ptr<Shared> shared, Diag diag, const std::string& codec, int channels);
    ~RemoteTrack();
    RemoteTrack(const RemoteTrack&) = delete;
    RemoteTrack& operator=(const RemoteTrack&) = delete;

    // One RTP packet's payload, with its sequence number. Packets missing
    // before it are rebuilt from its forward error correction (the one just
    // before) or concealed (the others), up to `conceal_limit` frames; a
    // packet older than the last one is dropped, its time already played.
    void on_packet(std::uint16_t seq, std::span<const std::uint8_t> payload);

private:
    // Decodes into the playout queue; false when the codec refused it.
    bool decode(const std::uint8_t* data, std::size_t size, int room, bool fec);

    std::shared_ptr<Shared> shared_;
    OpusDecoder* decoder_ = nullptr;
    std::vector<std::int16_t> pcm_;
    std::optional<std::uint16_t> last_seq_;
};

// Beyond this many missing frames the path was down, not lossy: making up
// sound for all of it would only add delay.
inline constexpr int conceal_limit = 5;

}  // namespace tarnwick::call::engine
