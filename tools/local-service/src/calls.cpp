// Call messages: CallInvite, CallAccept, CallReject, CallHangup, CallSignal,
// CallResume and CallDiag, with the service's answers.
#include "calls.hpp"

#include "live.hpp"
#include "news.hpp"

namespace local_service {
namespace {

// Gives empty text for a missing or non-string value, so a malformed message does not throw.
// on_invite stores no call under an empty id, so a message without call_id finds none.
std::string text_of(const json& msg, const char* key) {
    auto it = msg.find(key);
    return it != msg.end() && it->is_string() ? it->get<std::string>() : std::string();
}

json ended(const std::string& call_id, const char* reason) {
    return json{{"type", "CallEnded"}, {"call_id", call_id}, {"reason", reason}};
}

// An owner counts as being in the room even when missing from its members; a room without an owner
// compares unequal to any account.
bool in_room(const Room& r, int32_t account) { return r.members.count(account) || r.owner_id == account; }

// Contacts may call each other, and so may people who share a private room.
bool may_call(const Model& m, int32_t from, int32_t to) {
    // A contact is stored in one direction, so both are tried; one that is not yet accepted gives
    // no right to call.
    for (const auto& k : m.contacts)
        if (k.status == "accepted" && ((k.from == from && k.to == to) || (k.from == to && k.to == from))) return true;
    for (const auto& r : m.rooms)
        if (r.is_private && in_room(r, from) && in_room(r, to)) return true;
    return false;
}

// Ringing calls count like answered ones, and so do calls waiting for a side to come back.
bool in_a_call(const CallDesk& desk, int32_t account) {
    for (const auto& [id, call] : desk.calls)
        if (call.caller == account || call.callee == account) return true;
    return false;
}

bool has_connection(const Hub& hub, int32_t account) {
    for (const auto& [id, c] : hub.conns)
        if (c->account == account) return true;
    return false;
}

// A message for a connection that is unset or gone is dropped without notice; of these, on_resume
// makes up only for a missed CallAccepted.
void to_conn(Hub& hub, std::optional<uint64_t> id, const json& msg) {
    if (!id) return;
    auto it = hub.conns.find(*id);
    if (it != hub.conns.end()) hub.send(*it->second, msg);
}

// The caller's side, or every device of the callee until one accepted.
void to_caller(Hub& hub, const LiveCall& call, const json& msg) { to_conn(hub, call.caller_conn, msg); }
void to_callee(Hub& hub, const LiveCall& call, const json& msg) {
    if (call.accepted) return to_conn(hub, call.callee_conn, msg);
    hub.to_account(call.callee, msg);
}
void to_other_side(Hub& hub, const LiveCall& call, int32_t me, const json& msg) {
    if (me == call.caller) to_callee(hub, call, msg);
    else to_caller(hub, call, msg);
}

// The call's line in both sides' conversation: how long it lasted once
// answered, else missed (or declined, when the callee refused it).
void log_call(Model& m, Hub& hub, const LiveCall& call, bool declined = false) {
    // `accepted` is tested first, so a callee who hangs up after answering still gets the length
    // logged, although on_hangup passes `declined` as true.
    std::string text = call.accepted ? call_length_text(std::chrono::steady_clock::now() - call.accepted_at)
                       : declined    ? "Declined call"
                                     : "Missed call";
    Pushes out;
    call_logged(m, call.caller, call.callee, text, out);
    hub.deliver(out);
}

// The call this connection's account takes part in, or none.
LiveCall* call_of(CallDesk& desk, const LiveConn& c, const json& msg) {
    // A call between other people is treated like an unknown one, so its id alone gives no hold on
    // it. The pointer leads into desk.calls and dies with the entry, which is why handlers that
    // erase a call copy it first.
    auto it = desk.calls.find(text_of(msg, "call_id"));
    if (it == desk.calls.end()) return nullptr;
    LiveCall& call = it->second;
    return call.caller == c.account || call.callee == c.account ? &call : nullptr;
}

void on_invite(Model& m, Hub& hub, LiveConn& c, const json& msg) {
    CallDesk& desk = hub.calls;
    std::string id = text_of(msg, "call_id");
    if (id.empty()) return;
    auto to = account_of_chat_id(text_of(msg, "to"));
    const Account* callee = to ? m.account(*to) : nullptr;
    const Account* caller = m.account(c.account);
    // The client picks the call id, so one already in use is refused; storing it would overwrite
    // the running call.
    if (!callee || !caller || *to == c.account || desk.calls.count(id)) return hub.send(c, ended(id, "unavailable"));
    // Comes before the busy and connection checks, so someone who may not call is not told whether
    // the callee is in a call or online.
    if (!may_call(m, c.account, *to)) return hub.send(c, ended(id, "not_allowed"));
    if (in_a_call(desk, *to) || in_a_call(desk, c.account))
        return hub.send(c, json{{"type", "CallBusy"}, {"call_id", id}});
    if (!has_connection(hub, *to)) return hub.send(c, ended(id, "unavailable"));

    LiveCall call;
    call.id = id;
    call.serial = desk.next_serial++;
    call.caller = c.account;
    call.callee = *to;
    call.caller_conn = c.id;
    desk.calls[id] = call;
    json from{{"id", chat_id(caller->id)}, {"name", caller->name}};
    if (caller->photo_url) from["photo_url"] = *caller->photo_url;
    hub.to_account(*to, json{{"type", "CallIncoming"}, {"call_id", id}, {"from", from}});
    // Without a timer function the call still rings, but nothing ends it after the ring time.
    if (!desk.later) return;
    // The call is looked up again when the timer fires, as it may be gone by then. If call "x"
    // with serial 5 ended and a new "x" got serial 6, the timer set for 5 sees the difference and
    // does nothing.
    desk.later(m.call_ring_timeout, [id, serial = call.serial](Model& m, Hub& hub) {
        auto it = hub.calls.calls.find(id);
        if (it == hub.calls.calls.end() || it->second.serial != serial || it->second.accepted) return;
        LiveCall gone = it->second;
        hub.calls.calls.erase(it);
        to_caller(hub, gone, ended(id, "timeout"));
        to_callee(hub, gone, ended(id, "timeout"));
        log_call(m, hub, gone);
    });
}

void on_accept(Model&, Hub& hub, LiveConn& c, const json& msg) {
    LiveCall* call = call_of(hub.calls, c, msg);
    // A second device that accepts too late is ignored here; the first accept has already sent it
    // CallAnsweredElsewhere.
    if (!call || call->accepted || c.account != call->callee) return;
    call->accepted = true;
    call->accepted_at = std::chrono::steady_clock::now();
    call->callee_conn = c.id;
    // False when the caller's connection is gone at this moment: the CallAccepted below is then
    // lost, and on_resume sends it once the caller is back.
    call->caller_heard_accept = call->caller_conn && hub.conns.count(*call->caller_conn);
    to_caller(hub, *call, json{{"type", "CallAccepted"}, {"call_id", call->id}});
    json elsewhere{{"type", "CallAnsweredElsewhere"}, {"call_id", call->id}};
    for (auto& [id, other] : hub.conns)
        if (other->account == call->callee && id != c.id) hub.send(*other, elsewhere);
}

// A refusal from the ringing side; from anyone else it ends the call like a hang-up.
void on_reject(Model& m, Hub& hub, LiveConn& c, const json& msg) {
    LiveCall* call = call_of(hub.calls, c, msg);
    if (!call) return;
    // Copied because the erase destroys the entry that `call` points to, while the messages and
    // the log line still need it.
    LiveCall gone = *call;
    hub.calls.calls.erase(gone.id);
    if (c.account == gone.callee && !gone.accepted) {
        to_caller(hub, gone, json{{"type", "CallRejected"}, {"call_id", gone.id}});
        json elsewhere{{"type", "CallAnsweredElsewhere"}, {"call_id", gone.id}};
        // The callee's other devices are still ringing and need this to stop.
        for (auto& [id, other] : hub.conns)
            if (other->account == gone.callee && id != c.id) hub.send(*other, elsewhere);
        log_call(m, hub, gone, true);
        return;
    }
    to_other_side(hub, gone, c.account, ended(gone.id, "hangup"));
    log_call(m, hub, gone);
}

void on_hangup(Model& m, Hub& hub, LiveConn& c, const json& msg) {
    LiveCall* call = call_of(hub.calls, c, msg);
    if (!call) return;
    LiveCall gone = *call;
    hub.calls.calls.erase(gone.id);
    // While the call still rings this reaches every device of the callee; once answered, only the
    // connection that accepted.
    to_other_side(hub, gone, c.account, ended(gone.id, "hangup"));
    // Before an answer, a hang-up by the callee is logged as declined and one by the caller as
    // missed.
    log_call(m, hub, gone, c.account == gone.callee);
}

void on_signal(Model&, Hub& hub, LiveConn& c, const json& msg) {
    LiveCall* call = call_of(hub.calls, c, msg);
    if (!call) return;
    // `kind` and `data` are passed on without being interpreted; missing data is sent as null.
    json out{{"type", "CallSignal"}, {"call_id", call->id}, {"kind", text_of(msg, "kind")},
             {"data", msg.contains("data") ? msg["data"] : json(nullptr)}};
    to_other_side(hub, *call, c.account, out);
}

void on_resume(Model&, Hub& hub, LiveConn& c, const json& msg) {
    LiveCall* call = call_of(hub.calls, c, msg);
    // Tells a client that returns too late that its call is over, so it does not wait for it.
    if (!call) return hub.send(c, ended(text_of(msg, "call_id"), "unavailable"));
    // This is what disarms the grace timer, which acts only if it still finds its own serial here.
    call->away.erase(c.account);
    if (c.account == call->callee) {
        // A call not yet answered is bound to none of the callee's connections, so there is
        // nothing to move.
        if (call->accepted) call->callee_conn = c.id;
        return;
    }
    call->caller_conn = c.id;
    // Makes up for a CallAccepted that came while the caller was away; the flag keeps later
    // resumes from sending it again.
    if (call->accepted && !call->caller_heard_accept) {
        call->caller_heard_accept = true;
        hub.send(c, json{{"type", "CallAccepted"}, {"call_id", call->id}});
    }
}

// Kept for the tests, the latest ones only: a client that sends them without end fills no memory.
constexpr size_t k_kept_diags = 10000;

void on_diag(Model&, Hub& hub, LiveConn& c, const json& msg) {
    auto& diags = hub.calls.diags;
    // At 10000 records the oldest 1000 go at once, leaving 9000, so the costly shift of the vector
    // happens once in 1000 messages and not on each.
    if (diags.size() >= k_kept_diags) diags.erase(diags.begin(), diags.begin() + k_kept_diags / 10);
    hub.calls.diags.push_back(CallDiagRecord{chat_id(c.account), text_of(msg, "call_id"), text_of(msg, "event"),
                                             msg.contains("data") ? msg["data"] : json(nullptr)});
}

}  // namespace

std::map<std::string, LiveHandler> call_handlers() {
    return {{"CallInvite", on_invite}, {"CallAccept", on_accept}, {"CallReject", on_reject},
            {"CallHangup", on_hangup}, {"CallSignal", on_signal}, {"CallResume", on_resume},
            {"CallDiag", on_diag}};
}

void call_connection_closed(Model& m, Hub& hub, uint64_t id, int32_t account) {
    CallDesk& desk = hub.calls;
    for (auto& [call_id, call] : desk.calls) {
        // Only the connection a call is bound to matters. Closing another device changes nothing,
        // and neither does losing a callee's device while it rings: the ring timer still ends that
        // call.
        bool bound = (call.caller == account && call.caller_conn == id) ||
                     (call.callee == account && call.accepted && call.callee_conn == id);
        if (!bound) continue;
        // Each loss gets a fresh serial, so a side lost twice has its full grace time again: if
        // the first loss took 8 and the second 9, the timer for 8 finds 9 and leaves the call
        // alone.
        uint64_t serial = desk.next_serial++;
        call.away[account] = serial;
        if (!desk.later) continue;
        desk.later(m.call_rejoin_grace, [call_id = call_id, account, serial](Model& m, Hub& hub) {
            auto it = hub.calls.calls.find(call_id);
            if (it == hub.calls.calls.end()) return;
            auto away = it->second.away.find(account);
            if (away == it->second.away.end() || away->second != serial) return;
            LiveCall gone = it->second;
            hub.calls.calls.erase(it);
            // If both sides are away, the first timer to fire ends the call and this message is
            // dropped; the second finds no call, so only one line is logged.
            to_other_side(hub, gone, account, ended(call_id, "disconnected"));
            log_call(m, hub, gone);
        });
    }
}

}  // namespace local_service
