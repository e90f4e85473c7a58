// call::engine::peer_session: one call's peer-to-peer audio session, from opening
// the audio devices to closing the peer connection. It negotiates through a
// narrow seam: signals it sends go out through `signal`, signals from the
// peer come in as commands. Blocks the calling thread until the call ends.
#pragma once
#include "call/audio/audio_io.hpp"
#include "call/call_handle.hpp"
#include "call/engine/engine_command.hpp"
#include "call/engine/media_shared.hpp"
#include "call/engine/peer.hpp"
#include "call/ice_server.hpp"
#include "call/role.hpp"
#include "base/channel.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::call::engine {

using SignalFn = std::function<void(const std::string& kind, const nlohmann::json& data)>;
using EmitFn = std::function<void(CallEvent)>;

struct PeerSessionInputs {
    Role role = Role::Caller;
    std::vector<IceServer> ice_servers;
    Receiver<EngineCommand> commands;
    EmitFn emit;
    SignalFn signal;
    Diag diag;
    std::string call_id;
    audio::Opener open_audio;
    PeerOptions peer;
};

// Nothing when the call ended normally (hang-up, or the command channel
// closed); the failure text otherwise.
std::optional<std::string> peer_session(PeerSessionInputs inputs);

}  // namespace tarnwick::call::engine
