/*
 * Runs one call from start to end on the calling thread. run reports the start, builds the run
 * time, blocks on the session and turns its outcome into diagnostics and events. A session that
 * fails and one that throws end the same way, through ended_by; an empty outcome means there was
 * no failure to tell.
 */
#include "call/engine/engine.hpp"

#include <nlohmann/json.hpp>

#include <exception>
#include <optional>
#include <utility>

#include "call/diag.hpp"
#include "call/engine/runtime.hpp"
#include "call/engine/session.hpp"

namespace tarnwick::call::engine {

namespace {

constexpr std::size_t k_workers = 2;

// Only what a scheme tells goes out: no host, user name or credential.
nlohmann::json scheme_counts(const std::vector<IceServer>& servers) {
    nlohmann::json counts = {{"stun", 0u}, {"turn", 0u}, {"turns", 0u}};
    for (const auto& scheme : summarize_servers(servers)) {
        // A scheme outside the three, such as "stuns", is not counted, so the diagnostic's keys
        // stay fixed.
        auto it = counts.find(scheme);
        if (it != counts.end()) *it = it->get<unsigned>() + 1;
    }
    return counts;
}

void ended_by(const std::string& call_id, const Sender<CallEvent>& events, const Repaint& repaint,
              const std::string& text) {
    diag(call_id, "failed", {{"error", text}});
    emit(events, repaint, CallEvent{CallEvent::Ended{text}});
}

}  // namespace

std::vector<std::string> summarize_servers(const std::vector<IceServer>& servers) {
    std::vector<std::string> out;
    for (const auto& server : servers) {
        for (const auto& url : server.urls) {
            // "turn:host:3478?transport=udp" is cut to "turn:host:3478", then to "turn". A URL
            // without ":" is kept whole up to the "?".
            std::string head = url.substr(0, url.find('?'));
            out.push_back(head.substr(0, head.find(':')));
        }
    }
    return out;
}

void run(Role role, std::vector<IceServer> ice_servers, Receiver<EngineCommand> commands, Sender<CallEvent> events,
         Repaint repaint, SignalFn signal, std::string call_id) {
    nlohmann::json start = device();
    start["role"] = std::string(role_text(role));
    // Counted here because the server list is moved into the session's inputs below.
    start["ice_servers"] = scheme_counts(ice_servers);
    diag(call_id, "engine_start", start);

    auto runtime = Runtime::build(k_workers);
    if (!runtime) {
        ended_by(call_id, events, repaint, "runtime: " + runtime.error());
        return;
    }
    // events and repaint are copied, not moved: ended_by still needs them after the session is
    // over.
    SessionInputs inputs{std::move(ice_servers), std::move(commands), events, repaint, std::move(signal),
                         call_id, role, (*runtime)->io()};
    Session chosen = current_session();
    SessionOutcome outcome;
    try {
        outcome = (*runtime)->block_on(chosen(std::move(inputs)));
    } catch (const std::exception& e) {
        outcome = std::string("session: ") + e.what();
    }
    if (outcome) ended_by(call_id, events, repaint, *outcome);
    diag(call_id, "engine_end", nullptr);
}

}  // namespace tarnwick::call::engine
