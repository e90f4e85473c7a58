/*
 * Records the microphone into one growing buffer and searches it for a tone or for silence. The
 * audio callback appends samples under mutex_, notes each block's arrival time and end position,
 * and wakes the waiters. The waits share one helper, which looks only at samples recorded after
 * the call began. Nothing is removed from the buffer, so positions in it stay valid between
 * wake-ups.
 */
#include "support/sound_listener.hpp"

#include "call/audio/devices.hpp"

#include <cmath>
#include <numbers>

namespace tarnwick::test {
namespace {

constexpr std::size_t window = 2400;  // 50 ms
constexpr std::size_t hop = 480;      // 10 ms

}  // namespace

// A sine of amplitude 0.5 that fits the samples in whole cycles returns 0.5: over 2400 samples the
// root of the power is 600, and 2 * 600 / 2400 = 0.5.
double tone_level(std::span<const std::int16_t> samples, double hz) {
    // Goertzel: the energy of one frequency, as an amplitude.
    const double w = 2.0 * std::numbers::pi * hz / call::audio::sample_rate;
    const double k = 2.0 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (std::int16_t x : samples) {
        const double s0 = x / 32768.0 + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
    // Rounding can push a power near zero below it, and the square root would then be NaN.
    return samples.empty() ? 0.0 : 2.0 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(samples.size());
}

Result<std::unique_ptr<SoundListener>> SoundListener::open() {
    // The callback captures the raw pointer because the object stays put on the heap while the
    // unique_ptr is moved to the caller.
    std::unique_ptr<SoundListener> listener(new SoundListener());
    auto* self = listener.get();
    auto io = call::audio::imp::open(
        [self](std::span<const std::int16_t> block) {
            std::lock_guard hold(self->mutex_);
            self->heard_.insert(self->heard_.end(), block.begin(), block.end());
            self->blocks_.push_back({std::chrono::steady_clock::now(), self->heard_.size()});
            self->grew_.notify_all();
        },
        {});
    if (!io) return fail(io.error());
    listener->io_ = std::move(*io);
    // A null sink renders in 2 s blocks until a stream asks for less, and a
    // stream opened before that waits for the block to end. Once recording
    // flows, the server runs at the streams' own latency.
    std::unique_lock lock(self->mutex_);
    if (!self->grew_.wait_for(lock, std::chrono::seconds(10), [&] { return !self->heard_.empty(); }))
        return fail("the sound server sent nothing to record");
    lock.unlock();
    return listener;
}

// `seen` runs with mutex_ held, once at the start and again after wake-ups, so it may read heard_
// and blocks_ but must not lock.
template <class Seen>
bool SoundListener::wait(std::chrono::milliseconds limit, Seen seen) {
    std::unique_lock lock(mutex_);
    const std::size_t from = heard_.size();
    return grew_.wait_for(lock, limit, [&] { return seen(from); });
}

bool SoundListener::wait_tone(double hz, double level, std::chrono::milliseconds limit) {
    return wait_tone_time(hz, level, limit).has_value();
}

std::optional<std::chrono::steady_clock::time_point> SoundListener::wait_tone_time(double hz, double level,
                                                                                  std::chrono::milliseconds limit) {
    std::optional<std::chrono::steady_clock::time_point> found;
    std::size_t checked = 0;
    wait(limit, [&](std::size_t from) {
        // `checked` outlives each wake-up, so windows already measured aren't measured again. They
        // start 10 ms apart and overlap by 40 ms.
        if (checked < from) checked = from;
        for (; checked + window <= heard_.size(); checked += hop) {
            if (tone_level({heard_.data() + checked, window}, hz) >= level) {
                // Finds the block that holds the window's last sample. For a window ending at 2880
                // and blocks ending at 1024, 2048 and 3072, that is the third, and its arrival
                // time is the answer.
                for (const Block& b : blocks_)
                    if (b.end >= checked + window) {
                        found = b.at;
                        break;
                    }
                return true;
            }
        }
        return false;
    });
    return found;
}

bool SoundListener::wait_silence(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
    const std::size_t need = static_cast<std::size_t>(quiet.count()) * call::audio::samples_per_ms;
    return wait(limit, [&](std::size_t from) {
        std::size_t run = 0;
        for (std::size_t i = from; i < heard_.size(); ++i) {
            // 328 is 1% of 32768, rounded up. One louder sample starts the count again, so the
            // quiet must be unbroken.
            run = std::abs(heard_[i]) < 328 ? run + 1 : 0;
            if (run >= need) return true;
        }
        return false;
    });
}

}  // namespace tarnwick::test
