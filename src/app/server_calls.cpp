// The service's word about calls: one coming in, and its answers about the
// current call: accepted, declined, busy, answered on another device, ended. Only the application's own call state
// and its notices change here; the call engine hears the same messages on
// the network thread. Messages about any other call are ignored.
#include <chrono>

#include "app/server_reactions.hpp"

namespace tarnwick::app {

namespace {

// A cached server list younger than this serves a new call.
constexpr auto k_ice_fresh = std::chrono::seconds(3000);

CallState* matching(App& app, const std::string& call_id) {
    return app.call && app.call->call_id == call_id ? &*app.call : nullptr;
}

struct EndNotice {
    const char* reason;
    const char* text;
    bool error;
    enum class When { Connected, Outgoing, Always } when;
};

// Which notice an ended call shows, by the service's reason.
constexpr EndNotice k_end_notices[] = {
    {"hangup", "Call ended.", false, EndNotice::When::Connected},
    {"timeout", "No answer.", true, EndNotice::When::Outgoing},
    {"unavailable", "That call is no longer available.", true, EndNotice::When::Always},
    {"not_allowed", "You can call people in your contacts, or who share a private room with you.", true,
     EndNotice::When::Always},
    {"disconnected", "The call dropped.", true, EndNotice::When::Always},
};

}  // namespace

void App::end_call_locally() {
    // Releasing the state ends its engine and tone with it; the service
    // already knows the call is over.
    call.reset();
}

void App::request_ice_servers(const Context& ctx) {
    if (ice_cache && ctx.now() - ice_cache->second < k_ice_fresh) return;
    net.rest(net::Rest{net::Rest::IceServers{}});
}

namespace server {

void react(Scope& s, const M::CallIncoming& m) { s.app.call_incoming(m.call_id, m.from, s.ctx); }

void react(Scope& s, const M::CallAccepted& m) {
    App& app = s.app;
    auto* call = matching(app, m.call_id);
    if (!call || !call->outgoing) return;
    call->ringer.reset();  // the ringback stops
    call->accepted = true;
    call->phase = 2;
    app.request_ice_servers(s.ctx);
    app.maybe_start_engine(s.ctx);
}

void react(Scope& s, const M::CallAnsweredElsewhere& m) {
    App& app = s.app;
    if (matching(app, m.call_id)) app.end_call_locally();
}

void react(Scope& s, const M::CallRejected& m) {
    App& app = s.app;
    if (!matching(app, m.call_id)) return;
    app.end_call_locally();
    app.notice(s.ctx, "The call was declined.", true);
}

void react(Scope& s, const M::CallBusy& m) {
    App& app = s.app;
    if (!matching(app, m.call_id)) return;
    app.end_call_locally();
    app.notice(s.ctx, "They are on another call.", true);
}

void react(Scope& s, const M::CallEnded& m) {
    App& app = s.app;
    auto* call = matching(app, m.call_id);
    if (!call) return;
    bool outgoing = call->outgoing;
    bool connected = call->phase == 3 || call->phase == 4;
    // Answered but never connected: the other side gave up on the path (or
    // left while it was still being found); either way it did not connect.
    bool never_connected = call->phase == 2;
    app.end_call_locally();
    if (never_connected && m.reason == "hangup") {
        app.notice(s.ctx, "The call could not connect.", true);
        return;
    }
    for (const auto& n : k_end_notices) {
        if (m.reason != n.reason) continue;
        bool show = n.when == EndNotice::When::Always || (n.when == EndNotice::When::Connected && connected) ||
                    (n.when == EndNotice::When::Outgoing && outgoing);
        if (show) app.notice(s.ctx, n.text, n.error);
        return;
    }
}

}  // namespace server

}  // namespace tarnwick::app
