// The application's side of a voice call: placing one, one coming in,
// answering, refusing, ending, and starting the engine once both sides
// agreed and the STUN/TURN servers are known. The service's answers are in
// server_calls.cpp; the engine's events in the frame step.
#include <chrono>
#include <fmt/format.h>

#include "app/app.hpp"
#include "base/log.hpp"
#include "protocol/ids.hpp"

namespace tarnwick::app {

namespace {

using CM = protocol::ClientMessage;

// The service gives up on an unanswered call after 30 s; a little more here,
// so its own word ("No answer.") comes first whenever it can.
constexpr auto k_ring_limit = std::chrono::seconds(35);

CallState new_call(std::string call_id, std::string peer, std::string name, std::optional<std::string> photo,
                   bool outgoing, TimePoint now) {
    CallState c;
    c.rang_at = now;
    c.call_id = std::move(call_id);
    c.peer = std::move(peer);
    c.peer_name = std::move(name);
    c.photo = std::move(photo);
    c.outgoing = outgoing;
    c.phase = outgoing ? 0 : 1;
    c.ringer = call::Ringer::start(!outgoing);
    return c;
}

}  // namespace

void App::start_call(const std::string& peer, Context& ctx) {
    if (call) return notice(ctx, "You are already in a call.", true);
    if (conn != ConnState::Connected) return notice(ctx, "Not connected — try again in a moment.", true);
    if (!protocol::numeric_id(peer)) return;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
    std::string id = fmt::format("c-{}-{}", ms, seq);
    seq += 1;
    std::string name = contact_name(peer);
    // Someone called from their profile card or the contact list may have no
    // conversation yet, but their contact row or membership still names them.
    if (name == peer) {
        if (auto known = person(peer).name; !known.empty()) name = std::move(known);
    }
    call = new_call(id, peer, std::move(name), photo_for(peer), true, ctx.now());
    request_ice_servers(ctx);
    net.ws(CM{CM::CallInvite{peer, id}});
}

void App::call_incoming(const std::string& call_id, const protocol::CallPeer& from, Context& ctx) {
    // The service invites only people it sees in no call: a call of ours
    // not yet answered is one it has already forgotten (it rang while this
    // client was away), and must not stand in the new one's way.
    if (call && (!call->unanswered() || call->call_id == call_id)) return;
    if (call) log::get("app")->info("call {}: forgotten by the service, replaced by {}", call->call_id, call_id);
    call.reset();
    std::string name = contact_name(from.id);
    if (name == from.id) name = from.name;
    auto photo = from.photo_url ? from.photo_url : photo_for(from.id);
    call = new_call(call_id, from.id, name, std::move(photo), false, ctx.now());
    request_ice_servers(ctx);
    activate_tx.send({});
    ctx.request_attention();
    notify::message_received(name, "Incoming voice call", activate_tx);
}

void App::accept_call(Context& ctx) {
    if (!call || call->phase != 1) return;
    call->ringer.reset();
    call->phase = 2;
    call->accepted = true;
    net.ws(CM{CM::CallAccept{call->call_id}});
    maybe_start_engine(ctx);
}

void App::decline_call() {
    if (!call || call->phase != 1) return;
    net.ws(CM{CM::CallReject{call->call_id}});
    call.reset();
}

void App::hang_up() {
    if (!call) return;
    if (call->ringing_here()) net.ws(CM{CM::CallReject{call->call_id}});
    else net.ws(CM{CM::CallHangup{call->call_id}});
    call.reset();
}

void App::expire_ring(Context& ctx) {
    if (!call || !call->unanswered()) return;
    if (!call->rang_at) call->rang_at = ctx.now();
    const auto left = *call->rang_at + k_ring_limit - ctx.now();
    if (left > Clock::duration::zero()) {
        ctx.repaint_after(left);
        return;
    }
    const bool outgoing = call->outgoing;
    log::get("app")->info("call {}: unanswered past the ring time", call->call_id);
    hang_up();
    if (outgoing) notice(ctx, "No answer.", true);
}

void App::maybe_start_engine(Context& ctx) {
    if (!call || call->handle || !call->accepted || !ice_cache) return;
    // Runs on the engine's threads: it only queues on the command channel,
    // which drops the signal once the network client is gone.
    call::SignalFn signal = [id = call->call_id, commands = net.commands](const std::string& kind,
                                                                           const nlohmann::json& data) {
        commands.send(net::NetCommand{net::NetCommand::Ws{CM{CM::CallSignal{id, kind, data}}}});
    };
    auto role = call->outgoing ? call::Role::Caller : call::Role::Callee;
    call->handle.emplace(call::CallHandle::start(role, ice_cache->first, ctx.repainter(), call->call_id,
                                                 std::move(signal)));
    // A mute chosen while no engine ran must hold from the engine's first moment.
    if (call->muted) call->handle->set_muted(true);
}

}  // namespace tarnwick::app
