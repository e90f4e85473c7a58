// call::CallHandle: the application's hold on one running call engine: its
// events, taken without waiting, its commands, and the hang-up that
// releasing the handle sends. `start` registers the call as the live one and
// runs its engine on a thread "tarnwick-call" of its own.
#pragma once
#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "call/call_event.hpp"
#include "call_signal/engine_command.hpp"
#include "call_signal/ice_server.hpp"
#include "call/role.hpp"
#include "base/channel.hpp"

namespace tarnwick::call {

// Sends one call signal to the peer; called from the engine's threads.
using SignalFn = std::function<void(const std::string& kind, const nlohmann::json& data)>;

class CallHandle {
public:
    // Signals held for `call_id` reach the engine first, in arrival order.
    static CallHandle start(Role role, std::vector<IceServer> ice_servers, Repaint repaint, std::string call_id,
                            SignalFn signal);

    // A handle over given channels (the engine played by whoever holds their
    // far ends). With `pending`, set by the event channel's waker, a poll
    // with nothing new takes no lock.
    CallHandle(Receiver<CallEvent> events, Sender<engine::EngineCommand> cmds,
               std::shared_ptr<std::atomic<bool>> pending = nullptr);
    CallHandle(CallHandle&& other) noexcept;
    CallHandle& operator=(CallHandle&& other) noexcept;
    CallHandle(const CallHandle&) = delete;
    CallHandle& operator=(const CallHandle&) = delete;
    // Hangs up, and unregisters the live call when it is this handle's.
    ~CallHandle();

    // Every pending event, oldest first; empty when none.
    std::vector<CallEvent> poll();
    void set_muted(bool muted) const;

private:
    void release();
    Receiver<CallEvent> events_;
    Sender<engine::EngineCommand> cmds_;
    std::shared_ptr<std::atomic<bool>> pending_;
};

}  // namespace tarnwick::call
