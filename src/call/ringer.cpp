#include "call/ringer.hpp"

#include "base/log.hpp"
#include "base/result.hpp"
#include "base/thread_name.hpp"
#include "call/audio/opener.hpp"
#include "call_signal/live_registry.hpp"
#include "call/ring_tones.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tarnwick::call {

struct Ringer::Playing {
    enum class Open { Waiting, Playing, Failed };
    std::atomic<bool> silent{false};  // read by the device callback
    std::mutex mutex;
    std::condition_variable changed;  // `open` decided, or `stop` asked
    Open open = Open::Waiting;
    bool stop = false;
};

namespace {

auto logger() { return log::get("call"); }

std::mutex& opener_lock() {
    static std::mutex m;
    return m;
}
// No device until the application puts in the computer's own: a process
// that never chose one, a unit test say, opens none (and leaves no thread
// inside the sound library behind it).
audio::Opener& opener_slot() {
    static audio::Opener opener = &audio::no_devices;
    return opener;
}
audio::Opener current_opener() {
    std::lock_guard hold(opener_lock());
    return opener_slot();
}

// Only one blip at a time: PortAudio cannot open streams concurrently, and a
// burst of messages would otherwise pile up threads and streams.
std::atomic<bool> blip_playing{false};

// The blip's 300 ms and 150 ms of silence after it, in samples.
constexpr std::uint64_t k_blip_samples = 450 * audio::samples_per_ms;

}  // namespace

void Ringer::use_opener(audio::Opener opener) {
    std::lock_guard hold(opener_lock());
    opener_slot() = opener ? std::move(opener) : audio::Opener(&audio::no_devices);
}

std::optional<Ringer> Ringer::start(bool incoming) {
    auto playing = std::make_shared<Playing>();
    auto decided = [playing](Playing::Open open) {
        {
            std::lock_guard hold(playing->mutex);
            playing->open = open;
        }
        playing->changed.notify_all();
    };
    try {
        std::thread([playing, incoming, decided, opener = current_opener()] {
            name_this_thread("tarnwick-ring");
            RingTone tone{incoming};
            auto streams = opener({}, [playing, tone](std::span<std::int16_t> out) mutable {
                if (playing->silent.load(std::memory_order_relaxed))
                    std::fill(out.begin(), out.end(), std::int16_t{0});
                else
                    tone.fill(out);
            });
            if (!streams) {
                logger()->warn("call: no ringer: {}", streams.error());
                decided(Playing::Open::Failed);
                return;
            }
            decided(Playing::Open::Playing);
            std::unique_lock lock(playing->mutex);
            playing->changed.wait(lock, [&] { return playing->stop; });
            lock.unlock();
            // `streams` closes here, off the main thread.
        }).detach();
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    std::unique_lock lock(playing->mutex);
    playing->changed.wait_for(lock, k_open_wait, [&] { return playing->open != Playing::Open::Waiting; });
    if (playing->open == Playing::Open::Failed) return std::nullopt;
    lock.unlock();
    return Ringer(incoming, std::move(playing));
}

void Ringer::stop() {
    if (!playing_) return;
    playing_->silent.store(true);
    {
        std::lock_guard hold(playing_->mutex);
        playing_->stop = true;
    }
    playing_->changed.notify_all();
    playing_.reset();
}

Ringer& Ringer::operator=(Ringer&& other) noexcept {
    if (this != &other) {
        stop();
        incoming_ = other.incoming_;
        playing_ = std::move(other.playing_);
    }
    return *this;
}

Ringer::~Ringer() { stop(); }

bool Ringer::blip() {
    {
        std::lock_guard hold(LIVE.mutex);
        if (LIVE.live) return false;
    }
    if (blip_playing.exchange(true)) return false;
    try {
        std::thread([opener = current_opener()] {
            name_this_thread("tarnwick-blip");
            // How far the device has taken the tone; written by its callback.
            auto taken = std::make_shared<std::atomic<std::uint64_t>>(0);
            auto streams = opener({}, [tone = BlipTone{}, taken](std::span<std::int16_t> out) mutable {
                tone.fill(out);
                taken->store(tone.position, std::memory_order_relaxed);
            });
            if (!streams) {
                blip_playing.store(false);
                logger()->debug("no sound for a message: {}", streams.error());
                return;
            }
            // Closed once the device has taken the whole sound, not after a
            // fixed time: a sound server may hold a new stream back (a sink
            // waking up) for longer than the sound lasts.
            const auto limit = std::chrono::steady_clock::now() + k_blip_wait_limit;
            while (taken->load(std::memory_order_relaxed) < k_blip_samples && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            blip_playing.store(false);
            streams->reset();
        }).detach();
    } catch (const std::system_error&) {
        blip_playing.store(false);
        return false;
    }
    return true;
}

}  // namespace tarnwick::call
