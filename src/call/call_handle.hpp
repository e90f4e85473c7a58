// call::CallHandle: the application's hold on one running call engine: the
// engine's events, taken without waiting, and the hang-up that releasing the
// handle sends. call::CallEvent is what the engine reports. Starting an
// engine is not here; whoever starts one hands over its event receiver and
// its hang-up.
#pragma once
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "base/channel.hpp"

namespace tarnwick::call {

struct CallEvent {
    struct Connected {
        bool operator==(const Connected&) const = default;
    };
    // Disconnected or failed; the engine tries to recover.
    struct Unstable {
        bool operator==(const Unstable&) const = default;
    };
    // The session ended; reasons about the audio device begin with "audio:".
    struct Ended {
        std::string reason;
        bool operator==(const Ended&) const = default;
    };
    std::variant<Connected, Unstable, Ended> kind;
    bool operator==(const CallEvent&) const = default;
};

class CallHandle {
public:
    CallHandle(Receiver<CallEvent> events, std::function<void()> hang_up);
    CallHandle(CallHandle&& other) noexcept;
    CallHandle& operator=(CallHandle&& other) noexcept;
    CallHandle(const CallHandle&) = delete;
    CallHandle& operator=(const CallHandle&) = delete;
    // Tells the engine to hang up.
    ~CallHandle();

    // Every pending event, oldest first; empty when none.
    std::vector<CallEvent> poll();

private:
    void release();
    Receiver<CallEvent> events_;
    std::function<void()> hang_up_;
};

}  // namespace tarnwick::call
