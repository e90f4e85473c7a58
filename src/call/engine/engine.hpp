// call::engine::run: the whole life of one call thread. It reports
// "engine_start" with this client and the schemes of its ICE servers, builds
// the call's run time of two workers, runs the session on it until the
// session ends, reports a failure as "failed" and an Ended event, then
// "engine_end", and drops the run time.
#pragma once
#include <string>
#include <vector>

#include "call/call_event.hpp"
#include "call/call_handle.hpp"
#include "call_signal/engine_command.hpp"
#include "call_signal/ice_server.hpp"
#include "call/role.hpp"
#include "base/channel.hpp"

namespace tarnwick::call::engine {

void run(Role role, std::vector<IceServer> ice_servers, Receiver<EngineCommand> commands, Sender<CallEvent> events,
         Repaint repaint, SignalFn signal, std::string call_id);

// The scheme of every URL of every server, in order, duplicates kept: the
// text before the first ":" of the text before the first "?".
std::vector<std::string> summarize_servers(const std::vector<IceServer>& servers);

}  // namespace tarnwick::call::engine
