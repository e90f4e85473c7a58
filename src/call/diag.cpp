/*
 * Routes a call diagnostic to the installed sink, or to the log and the service when there is
 * none. The sink is shared by all threads under sink_mutex; installing an empty one restores the
 * second route. report_diag never looks at the sink.
 */
#include "call/diag.hpp"

#include "base/log.hpp"
#include "net/net.hpp"
#include "net/version.hpp"

#include <mutex>

namespace tarnwick::call {

namespace {
std::mutex sink_mutex;
DiagSink& sink() {
    static DiagSink s;
    return s;
}
}  // namespace

void use_diag_sink(DiagSink next) {
    std::lock_guard lock(sink_mutex);
    sink() = std::move(next);
}

void diag(const std::string& call_id, const std::string& event, const nlohmann::json& data) {
    {
        // Held while the sink runs, so a sink must not call diag or use_diag_sink: either would
        // lock this mutex again.
        std::lock_guard lock(sink_mutex);
        if (sink()) {
            sink()(call_id, event, data);
            return;
        }
    }
    report_diag(call_id, event, data);
}

void report_diag(const std::string& call_id, const std::string& event, const nlohmann::json& data) {
    auto logger = log::get("call");
    // The object keys come out in ascending order: nlohmann's objects are sorted maps.
    if (logger->should_log(spdlog::level::info)) logger->info("call {}: {} {}", call_id, event, data.dump());
    net::SENDER.send(net::NetCommand{net::NetCommand::Ws{protocol::ClientMessage{
        protocol::ClientMessage::CallDiag{call_id, event, data}}}});
}

nlohmann::json device() { return {{"platform", "linux"}, {"version", net::k_version}, {"mode", ""}}; }

}  // namespace tarnwick::call
