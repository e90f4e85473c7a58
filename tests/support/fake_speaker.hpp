// A stand-in for the speaker behind call::Ringer: records each opening,
// keeps the playback callback so a test can pull samples from it, and
// tells when the tone's owner released the stream. Can be told to fail.
#pragma once
#include "call/audio/audio_io.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::test {

class FakeSpeaker {
public:
    struct Opening {
        bool asked_microphone = false;
        call::audio::SpeakerCallback speaker;
        bool released = false;
    };

    // Openings fail with this text while it is set.
    std::optional<std::string> failure;

    call::audio::Opener opener() {
        return [this](call::audio::MicCallback mic, call::audio::SpeakerCallback speaker)
                   -> Result<std::unique_ptr<call::audio::AudioIo>> {
            std::lock_guard hold(mutex_);
            openings_.push_back({static_cast<bool>(mic), std::move(speaker), false});
            changed_.notify_all();
            if (failure) return fail(*failure);
            return std::unique_ptr<call::audio::AudioIo>(std::make_unique<Io>(*this, openings_.size() - 1));
        };
    }

    // Waits until there have been `n` openings.
    bool wait_openings(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return openings_.size() >= n; });
    }
    bool wait_released(std::size_t index, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return index < openings_.size() && openings_[index].released; });
    }
    std::size_t openings() {
        std::lock_guard hold(mutex_);
        return openings_.size();
    }
    bool released(std::size_t index) {
        std::lock_guard hold(mutex_);
        return openings_.at(index).released;
    }
    bool asked_microphone(std::size_t index) {
        std::lock_guard hold(mutex_);
        return openings_.at(index).asked_microphone;
    }
    // The next `n` samples the opening's callback plays.
    std::vector<std::int16_t> pull(std::size_t index, std::size_t n) {
        std::vector<std::int16_t> out(n, 1);
        std::lock_guard hold(mutex_);
        openings_.at(index).speaker(out);  // in place: the callback owns its tone's position
        return out;
    }

private:
    struct Io final : call::audio::AudioIo {
        Io(FakeSpeaker& owner, std::size_t index) : owner(owner), index(index) {}
        ~Io() override {
            std::lock_guard hold(owner.mutex_);
            owner.openings_[index].released = true;
            owner.changed_.notify_all();
        }
        std::optional<nlohmann::json> describe() const override { return nlohmann::json{{"output", "fake"}}; }
        FakeSpeaker& owner;
        std::size_t index;
    };

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Opening> openings_;
};

}  // namespace tarnwick::test
