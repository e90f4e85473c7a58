// call::engine::Shared and call::engine::Stats: one call's state shared by the
// session, the device callbacks, the encoder thread and the remote track:
// atomic media counters, the microphone channel, the playout queue and the
// mute flag. Device callbacks touch only atomics, the channel and the
// playout lock.
#pragma once
#include "call/audio/audio_io.hpp"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnwick::call::engine {

// Reports one call diagnostic (event name, data); the call id is bound in.
using Diag = std::function<void(std::string_view, nlohmann::json)>;

struct Stats {
    std::atomic<std::uint64_t> mic_callbacks{0};
    std::atomic<std::uint64_t> mic_samples{0};
    std::atomic<std::uint64_t> speaker_callbacks{0};
    std::atomic<std::uint64_t> underrun_samples{0};
    std::atomic<std::uint64_t> sent{0};
    std::atomic<std::uint64_t> send_errors{0};
    std::atomic<std::uint64_t> received{0};
    std::atomic<std::uint64_t> decode_errors{0};
    std::atomic<std::uint32_t> mic_peak{0};
    std::atomic<std::uint64_t> drained_samples{0};  // late audio dropped to keep the delay down
};

// About one second of microphone blocks. When the encoder falls behind
// (track writes stalling) the oldest blocks go, so the backlog neither grows
// without end nor turns into standing delay once writes resume.
inline constexpr std::size_t mic_queue_limit = audio::sample_rate;

namespace detail {
struct MicQueue {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::vector<std::int16_t>> blocks;
    std::size_t samples = 0;
    std::uint64_t dropped = 0;  // blocks dropped to keep within the limit
    int senders = 0;
    bool receiver_alive = true;
};
}  // namespace detail

class MicSender {
public:
    MicSender() = default;
    explicit MicSender(std::shared_ptr<detail::MicQueue> q);
    MicSender(const MicSender& o);
    MicSender(MicSender&& o) noexcept : q_(std::move(o.q_)) {}
    MicSender& operator=(MicSender o) noexcept {
        std::swap(q_, o.q_);
        return *this;
    }
    ~MicSender();
    // False when the encoder is gone; the block is dropped.
    bool send(std::vector<std::int16_t> block) const;

private:
    std::shared_ptr<detail::MicQueue> q_;
};

class MicReceiver {
public:
    MicReceiver() = default;
    explicit MicReceiver(std::shared_ptr<detail::MicQueue> q) : q_(std::move(q)) {}
    MicReceiver(MicReceiver&&) noexcept = default;
    MicReceiver& operator=(MicReceiver&&) noexcept = default;
    ~MicReceiver();
    // The next block; nothing once every sender is gone and the queue is empty.
    std::optional<std::vector<std::int16_t>> recv();
    // As recv, waiting at most `limit`; `timed_out` tells a quiet channel
    // from a closed one.
    std::optional<std::vector<std::int16_t>> recv_for(std::chrono::milliseconds limit, bool& timed_out);
    std::uint64_t dropped() const;

private:
    std::shared_ptr<detail::MicQueue> q_;
};

std::pair<MicSender, MicReceiver> make_mic_channel();

inline constexpr std::size_t playout_limit = audio::sample_rate;
// Playing starts, and starts again after the queue ran dry, once 40 ms are
// queued: a lost packet holds back the next one for about a frame, and the
// frame rebuilt from it must arrive before the speaker has played silence.
inline constexpr std::size_t playout_prime = 40 * audio::samples_per_ms;
// What the queue may keep standing for that and the network's jitter: 60 ms.
// Whenever it never ran lower than that for a whole half second of playing,
// the excess is late audio (a slow device opening, a burst after a path
// change) and the oldest of it goes, so no delay stays for the rest of the call.
inline constexpr std::size_t playout_depth = 60 * audio::samples_per_ms;
inline constexpr std::size_t playout_window = 500 * audio::samples_per_ms;

struct Shared {
    std::shared_ptr<Stats> stats = std::make_shared<Stats>();
    std::mutex mic_mutex;
    MicSender mic_tx;
    std::mutex playout_mutex;
    std::deque<std::int16_t> playout;
    // The queue's lowest length after a speaker block in the current window,
    // and how much of the window was played; both under the playout lock.
    std::size_t playout_low = SIZE_MAX;
    std::size_t playout_seen = 0;
    bool playing = false;  // primed, and not run dry since; under the playout lock
    std::atomic<bool> muted{false};
};

// Makes the call state and the microphone channel's receiving end.
std::pair<std::shared_ptr<Shared>, MicReceiver> make_shared_state();

// The microphone and speaker callbacks for one device opening; each holds
// its own reference to the call state.
std::pair<audio::MicCallback, audio::SpeakerCallback> callbacks(const std::shared_ptr<Shared>& shared);

// Appends decoded samples to the playout queue, first emptying a queue that
// holds more than one second.
void queue_playout(Shared& shared, std::span<const std::int16_t> samples);

}  // namespace tarnwick::call::engine
