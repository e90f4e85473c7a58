// The WebRTC stack for one call: GStreamer's webrtcbin with libnice, one
// Opus audio track out (encoded frames in, RTP out) and the peer's track in
// (RTP packets handed to a callback). Every operation waits for the stack's
// answer on the caller's thread; the callbacks run on the stack's threads.
#pragma once
#include "call/engine/opus_media.hpp"
#include "call_signal/ice_server.hpp"
#include "base/result.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tarnwick::call::engine {

enum class PcState { New, Connecting, Connected, Disconnected, Failed, Closed, Unspecified };
std::string_view state_name(PcState state);

enum class SdpType { Offer, Answer };

struct LocalCandidate {
    unsigned mline = 0;
    std::string candidate;  // "candidate:..." as the stack writes it
};

struct PeerCallbacks {
    // A local candidate; nothing when gathering is complete.
    std::function<void(std::optional<LocalCandidate>)> on_candidate;
    std::function<void(std::string_view)> on_ice_state;
    std::function<void(PcState)> on_pc_state;
    // The peer's track arrived; what it returns gets every RTP packet's
    // sequence number and payload.
    std::function<std::function<void(std::uint16_t, std::span<const std::uint8_t>)>(const std::string& codec,
                                                                                    int channels)>
        on_remote_track;
};

struct PeerOptions {
    // Jitter buffer of the incoming track; small, since audio is played as it
    // comes and the playout queue absorbs the rest.
    unsigned latency_ms = 20;
    // Only relayed candidates: the peer never learns this machine's
    // addresses, at the price of the relay's detour.
    bool relay_only = false;
};

class Peer {
public:
    static Result<std::unique_ptr<Peer>> create(const std::vector<IceServer>& servers, PeerCallbacks callbacks,
                                                PeerOptions options = {});
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    Result<std::string> create_offer();
    Result<std::string> create_answer();
    // nullopt on success, else the stack's error text.
    std::optional<std::string> set_local(SdpType type, const std::string& sdp);
    std::optional<std::string> set_remote(SdpType type, const std::string& sdp);
    void add_ice(unsigned mline, const std::string& candidate);
    // The pending local description, else the current one; nothing before
    // one was set.
    std::optional<std::string> local_description();
    // The statistics report as a JSON object: stats id -> entry, each entry
    // with its fields by the stack's names ("type" being the entry's kind).
    nlohmann::json stats();
    // Where encoded frames go.
    TrackSink track();
    // Stops the media and, when asked, reports the closed state. Releasing
    // the peer closes it without a report.
    void close(bool report = true);

    struct Impl;

private:
    explicit Peer(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
    std::shared_ptr<Impl> impl_;
};

// Checks an SDP text as the stack reads it; the reader's complaint when not.
std::optional<std::string> check_sdp(const std::string& sdp);

}  // namespace tarnwick::call::engine
