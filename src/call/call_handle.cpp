#include "call/call_handle.hpp"

#include <system_error>
#include <thread>
#include <utility>

#include "call/apart/media_process.hpp"
#include "call/engine/engine.hpp"
#include "call_signal/live_registry.hpp"
#include "base/log.hpp"
#include "base/thread_name.hpp"

namespace tarnwick::call {

using engine::EngineCommand;

void emit(const Sender<CallEvent>& events, const Repaint& repaint, CallEvent event) {
    if (events.send(std::move(event)) && repaint) repaint();
}

CallHandle CallHandle::start(Role role, std::vector<IceServer> ice_servers, Repaint repaint, std::string call_id,
                             SignalFn signal) {
    auto [cmd_tx, cmd_rx] = make_channel<EngineCommand>();
    auto pending = std::make_shared<std::atomic<bool>>(false);
    auto [event_tx, event_rx] = make_channel<CallEvent>([pending] { pending->store(true); });
    register_live(call_id, cmd_tx);
    Sender<CallEvent> spare = event_tx;
    try {
        std::thread([role, ice_servers = std::move(ice_servers), cmd_rx = std::move(cmd_rx),
                     event_tx = std::move(event_tx), repaint, signal = std::move(signal), call_id]() mutable {
            name_this_thread("tarnwick-call");
            if (apart::enabled()) {
                apart::run_apart(apart::Start{role, std::move(ice_servers), std::move(call_id)}, std::move(cmd_rx),
                                 std::move(event_tx), std::move(repaint), std::move(signal));
                return;
            }
            engine::run(role, std::move(ice_servers), std::move(cmd_rx), std::move(event_tx), std::move(repaint),
                        std::move(signal), std::move(call_id));
        }).detach();
    } catch (const std::system_error& e) {
        // No engine will ever answer: the application ends the call as one
        // that could not connect, and dropping the handle unregisters it.
        log::get("call")->error("call {}: no engine thread: {}", call_id, e.what());
        emit(spare, repaint, CallEvent{CallEvent::Ended{std::string("engine: ") + e.what()}});
    }
    return CallHandle(std::move(event_rx), std::move(cmd_tx), std::move(pending));
}

CallHandle::CallHandle(Receiver<CallEvent> events, Sender<EngineCommand> cmds,
                       std::shared_ptr<std::atomic<bool>> pending)
    : events_(std::move(events)), cmds_(std::move(cmds)), pending_(std::move(pending)) {}

CallHandle::CallHandle(CallHandle&& other) noexcept
    : events_(std::move(other.events_)), cmds_(std::exchange(other.cmds_, {})), pending_(std::move(other.pending_)) {}

CallHandle& CallHandle::operator=(CallHandle&& other) noexcept {
    if (this != &other) {
        release();
        events_ = std::move(other.events_);
        cmds_ = std::exchange(other.cmds_, {});
        pending_ = std::move(other.pending_);
    }
    return *this;
}

CallHandle::~CallHandle() { release(); }

void CallHandle::release() {
    // A moved-from handle has no engine left to tell.
    if (!cmds_) return;
    cmds_.send(EngineCommand{EngineCommand::Hangup{}});
    {
        // Only this call's registration: a newer call may have replaced it.
        std::lock_guard lock(LIVE.mutex);
        if (LIVE.live && LIVE.live->cmd_tx.same_channel(cmds_)) LIVE.live.reset();
    }
    cmds_ = {};
    events_.close();
}

std::vector<CallEvent> CallHandle::poll() {
    std::vector<CallEvent> out;
    if (!events_) return out;
    // The flag is set after each event is queued; one queued just after
    // this look sets it again and its repaint brings the next poll.
    if (pending_) {
        if (!pending_->load(std::memory_order_acquire)) return out;
        pending_->store(false);
    }
    while (auto event = events_.try_recv()) out.push_back(std::move(*event));
    return out;
}

void CallHandle::set_muted(bool muted) const { cmds_.send(EngineCommand{EngineCommand::Mute{muted}}); }

}  // namespace tarnwick::call
