// The call session: one peer-to-peer audio session, one task on the call's
// run time from the opening of the devices to the closing of the peer
// connection. It completes with nothing when the call ended normally
// (hang-up, or every command sender gone) and with a failure text otherwise.
//
// `session` is the session every engine runs unless another was put in with
// `use_session`: the peer-to-peer session on the devices of
// `audio::current_opener`.
#pragma once
#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "call/call_event.hpp"
#include "call/call_handle.hpp"
#include "call_signal/engine_command.hpp"
#include "call_signal/ice_server.hpp"
#include "call/role.hpp"
#include "base/channel.hpp"

namespace tarnwick::call::engine {

struct SessionInputs {
    std::vector<IceServer> ice_servers;
    Receiver<EngineCommand> commands;
    Sender<CallEvent> events;  // with `repaint`, for call::emit
    Repaint repaint;
    SignalFn signal;
    std::string call_id;
    Role role = Role::Caller;
    // The run time the session runs on (for its timers and its command inbox).
    std::shared_ptr<boost::asio::io_context> io;
};

using SessionOutcome = std::optional<std::string>;
using Session = std::function<boost::asio::awaitable<SessionOutcome>(SessionInputs)>;

boost::asio::awaitable<SessionOutcome> session(SessionInputs in);

// The session engines run from now on; returns the one before. Engines
// already running keep theirs.
Session use_session(Session next);
Session current_session();

}  // namespace tarnwick::call::engine
