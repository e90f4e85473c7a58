#include "call_signal/live_registry.hpp"

#include <algorithm>

namespace tarnwick::call {

using engine::EngineCommand;
using SM = protocol::ServerMessage;

LiveSlot LIVE;
HeldList HELD;

namespace {

// Held signals of a call the service is done with can never be used; left
// in place they would fill the list and block signals of a later call.
void drop_held(const std::string& call_id) {
    std::lock_guard lock(HELD.mutex);
    std::erase_if(HELD.signals, [&](const HeldSignal& s) { return s.call_id == call_id; });
}

void end_call(const std::string& call_id) {
    {
        std::lock_guard lock(LIVE.mutex);
        if (LIVE.live && LIVE.live->call_id == call_id) {
            auto taken = std::move(*LIVE.live);
            LIVE.live.reset();
            taken.cmd_tx.send(EngineCommand{EngineCommand::Hangup{}});
        }
    }
    drop_held(call_id);
}

}  // namespace

void feed(const CommandSender& tx, const std::string& kind, const nlohmann::json& data) {
    if (kind == "ice") {
        tx.send(EngineCommand{EngineCommand::Ice{data}});
        return;
    }
    if (!data.is_object()) return;
    auto it = data.find("sdp");
    if (it == data.end() || !it->is_string()) return;
    tx.send(EngineCommand{EngineCommand::Sdp{kind, it->get<std::string>()}});
}

void register_live(const std::string& call_id, CommandSender tx) {
    std::lock_guard live_lock(LIVE.mutex);
    std::lock_guard held_lock(HELD.mutex);
    std::vector<HeldSignal> rest;
    for (auto& s : HELD.signals) {
        if (s.call_id == call_id) {
            feed(tx, s.kind, s.data);
        } else {
            rest.push_back(std::move(s));
        }
    }
    HELD.signals = std::move(rest);
    LIVE.live = Live{call_id, std::move(tx)};
}

void on_server_message(const protocol::ServerMessage& message) {
    if (auto* m = message.get<SM::CallAnsweredElsewhere>()) return end_call(m->call_id);
    if (auto* m = message.get<SM::CallRejected>()) return end_call(m->call_id);
    if (auto* m = message.get<SM::CallEnded>()) return end_call(m->call_id);
    if (auto* m = message.get<SM::CallBusy>()) return drop_held(m->call_id);
    if (auto* m = message.get<SM::CallSignal>()) {
        std::lock_guard live_lock(LIVE.mutex);
        if (LIVE.live && LIVE.live->call_id == m->call_id) {
            feed(LIVE.live->cmd_tx, m->kind, m->data);
            return;
        }
        std::lock_guard held_lock(HELD.mutex);
        if (HELD.signals.size() < held_limit) HELD.signals.push_back({m->call_id, m->kind, m->data});
    }
}

std::optional<std::string> live_call_id() {
    std::lock_guard lock(LIVE.mutex);
    if (!LIVE.live) return std::nullopt;
    return LIVE.live->call_id;
}

void socket_rejoined() {
    std::lock_guard lock(LIVE.mutex);
    if (LIVE.live) LIVE.live->cmd_tx.send(EngineCommand{EngineCommand::SocketBack{}});
}

}  // namespace tarnwick::call
