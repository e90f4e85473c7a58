// call::engine::peer_session: one call's peer-to-peer audio session, from
// opening the audio devices to closing the peer connection, as one task on
// the call's run time. It negotiates through a narrow seam: signals it sends
// go out through `signal`, signals from the peer come in as commands.
#pragma once
#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/channel.hpp"
#include "call/audio/audio_io.hpp"
#include "call/call_event.hpp"
#include "call/call_handle.hpp"
#include "call_signal/engine_command.hpp"
#include "call/engine/media_shared.hpp"
#include "call/engine/peer.hpp"
#include "call/engine/session.hpp"
#include "call_signal/ice_server.hpp"
#include "call/role.hpp"

namespace tarnwick::call::engine {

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
    // The run time the session runs on, kept alive by its channels' wakers.
    std::shared_ptr<boost::asio::io_context> io;
};

// Nothing when the call ended normally (hang-up, or the command channel
// closed); the failure text otherwise.
boost::asio::awaitable<SessionOutcome> peer_session(PeerSessionInputs inputs);

// What the engine gives a session, made into a peer session's inputs: events
// through call::emit, diagnostics through call::diag, and these devices.
PeerSessionInputs peer_inputs(SessionInputs in, audio::Opener open_audio);

}  // namespace tarnwick::call::engine
