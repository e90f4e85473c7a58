/*
 * Moves audio between the device callbacks and the codec through two bounded queues. Microphone
 * blocks go through a channel that counts its senders and knows whether its receiver lives, so
 * either end can tell when the other is gone. Decoded samples go into the playout queue, which the
 * speaker callback drains: it waits for a small reserve before playing, fills gaps with silence
 * and trims delay that stays. Each queue has its own mutex, and the counters are atomics.
 */
#include "call/engine/media_shared.hpp"

#include <algorithm>
#include <cstdlib>

namespace tarnwick::call::engine {

MicSender::MicSender(std::shared_ptr<detail::MicQueue> q) : q_(std::move(q)) {
    if (!q_) return;
    std::lock_guard lock(q_->mutex);
    ++q_->senders;
}

// Goes through the counting constructor, because each copy is a sender of its own; a move hands
// over the existing count instead.
MicSender::MicSender(const MicSender& o) : MicSender(o.q_) {}

MicSender::~MicSender() {
    if (!q_) return;
    {
        std::lock_guard lock(q_->mutex);
        --q_->senders;
    }
    // Wakes a waiting receiver so that it sees the count reach zero and can end.
    q_->ready.notify_all();
}

bool MicSender::send(std::vector<std::int16_t> block) const {
    if (!q_) return false;
    {
        std::lock_guard lock(q_->mutex);
        if (!q_->receiver_alive) return false;
        q_->samples += block.size();
        q_->blocks.push_back(std::move(block));
        // Oldest blocks go first, and the newest always stays, even when it alone exceeds the
        // limit.
        while (q_->samples > mic_queue_limit && q_->blocks.size() > 1) {
            q_->samples -= q_->blocks.front().size();
            q_->blocks.pop_front();
            ++q_->dropped;
        }
    }
    q_->ready.notify_one();
    return true;
}

// From here on send returns false, and queued blocks are freed at once, not when the last sender
// goes.
MicReceiver::~MicReceiver() {
    if (!q_) return;
    std::lock_guard lock(q_->mutex);
    q_->receiver_alive = false;
    q_->blocks.clear();
    q_->samples = 0;
}

std::optional<std::vector<std::int16_t>> MicReceiver::recv() {
    if (!q_) return std::nullopt;
    std::unique_lock lock(q_->mutex);
    q_->ready.wait(lock, [&] { return !q_->blocks.empty() || q_->senders == 0; });
    if (q_->blocks.empty()) return std::nullopt;
    auto block = std::move(q_->blocks.front());
    q_->blocks.pop_front();
    q_->samples -= block.size();
    return block;
}

std::optional<std::vector<std::int16_t>> MicReceiver::recv_for(std::chrono::milliseconds limit, bool& timed_out) {
    timed_out = false;
    if (!q_) return std::nullopt;
    std::unique_lock lock(q_->mutex);
    // The wait fails only when the limit passed with no block and a sender still alive. A closed
    // channel passes it and returns nothing with timed_out false.
    if (!q_->ready.wait_for(lock, limit, [&] { return !q_->blocks.empty() || q_->senders == 0; })) {
        timed_out = true;
        return std::nullopt;
    }
    if (q_->blocks.empty()) return std::nullopt;
    auto block = std::move(q_->blocks.front());
    q_->blocks.pop_front();
    q_->samples -= block.size();
    return block;
}

std::uint64_t MicReceiver::dropped() const {
    if (!q_) return 0;
    std::lock_guard lock(q_->mutex);
    return q_->dropped;
}

std::pair<MicSender, MicReceiver> make_mic_channel() {
    auto q = std::make_shared<detail::MicQueue>();
    return {MicSender(q), MicReceiver(q)};
}

std::pair<std::shared_ptr<Shared>, MicReceiver> make_shared_state() {
    auto shared = std::make_shared<Shared>();
    auto [tx, rx] = make_mic_channel();
    shared->mic_tx = std::move(tx);
    return {std::move(shared), std::move(rx)};
}

namespace {

// After one speaker block, with the playout lock held: at the end of each
// window, the queue is cut back to the working depth when it stood above it
// the whole window. Returns the samples dropped.
std::size_t drain_standing(Shared& shared, std::size_t played) {
    auto& q = shared.playout;
    // Tracks the lowest length, not the current one, so a short burst that drains by itself is not
    // cut. With a low of 90 ms against a depth of 60 ms, the oldest 30 ms go.
    shared.playout_low = std::min(shared.playout_low, q.size());
    shared.playout_seen += played;
    if (shared.playout_seen < playout_window) return 0;
    std::size_t excess = 0;
    if (shared.playout_low > playout_depth) {
        excess = std::min(shared.playout_low - playout_depth, q.size());
        q.erase(q.begin(), q.begin() + std::ptrdiff_t(excess));
    }
    // The largest value lets the next block set the new window's low.
    shared.playout_low = SIZE_MAX;
    shared.playout_seen = 0;
    return excess;
}

}  // namespace

std::pair<audio::MicCallback, audio::SpeakerCallback> callbacks(const std::shared_ptr<Shared>& shared) {
    MicSender tx;
    {
        std::lock_guard lock(shared->mic_mutex);
        // The callback sends through its own copy and never takes mic_mutex. That copy counts as a
        // sender, so the channel stays open as long as the callback exists.
        tx = shared->mic_tx;
    }
    audio::MicCallback mic = [shared, tx = std::move(tx)](std::span<const std::int16_t> samples) {
        auto& stats = *shared->stats;
        stats.mic_callbacks.fetch_add(1);
        stats.mic_samples.fetch_add(samples.size());
        if (!samples.empty()) {
            std::uint32_t peak = 0;
            // Widened to int first: the magnitude of -32768 is 32768, which 16 bits signed cannot
            // hold.
            for (auto s : samples) peak = std::max<std::uint32_t>(peak, std::uint32_t(std::abs(int(s))));
            auto seen = stats.mic_peak.load();
            // A failed exchange reloads seen, so the loop ends once the peak is stored or a larger
            // one is already there.
            while (peak > seen && !stats.mic_peak.compare_exchange_weak(seen, peak)) {
            }
        }
        // The peak above is the device's; muting only changes what is sent.
        if (shared->muted.load()) {
            // Silence of the same length keeps the encoder fed at the device's pace while muted.
            tx.send(std::vector<std::int16_t>(samples.size(), 0));
        } else {
            tx.send(std::vector<std::int16_t>(samples.begin(), samples.end()));
        }
    };
    audio::SpeakerCallback speaker = [shared](std::span<std::int16_t> block) {
        shared->stats->speaker_callbacks.fetch_add(1);
        std::uint64_t missing = 0, drained = 0;
        {
            std::lock_guard lock(shared->playout_mutex);
            auto& q = shared->playout;
            if (!shared->playing && q.size() >= playout_prime) shared->playing = true;
            // Until primed nothing is taken, and the whole block is silence counted as underrun.
            // For a block of 480 with 300 queued, 300 are played, 180 are zeros and priming starts
            // over.
            const std::size_t take = shared->playing ? std::min(block.size(), q.size()) : 0;
            if (take < block.size()) shared->playing = false;  // ran dry: build up again
            std::copy_n(q.begin(), take, block.begin());
            q.erase(q.begin(), q.begin() + std::ptrdiff_t(take));
            std::fill(block.begin() + std::ptrdiff_t(take), block.end(), std::int16_t{0});
            missing = block.size() - take;
            drained = drain_standing(*shared, block.size());
        }
        if (missing != 0) shared->stats->underrun_samples.fetch_add(missing);
        if (drained != 0) shared->stats->drained_samples.fetch_add(drained);
    };
    return {std::move(mic), std::move(speaker)};
}

void queue_playout(Shared& shared, std::span<const std::int16_t> samples) {
    std::lock_guard lock(shared.playout_mutex);
    // Checked before the append, so the queue may pass the limit by one batch until the next call
    // empties it.
    if (shared.playout.size() > playout_limit) shared.playout.clear();
    shared.playout.insert(shared.playout.end(), samples.begin(), samples.end());
}

}  // namespace tarnwick::call::engine
