#include "call/diag.hpp"

#include "base/log.hpp"
#include "net/net.hpp"
#include "net/version.hpp"

namespace tarnwick::call {

void diag(const std::string& call_id, const std::string& event, const nlohmann::json& data) {
    auto logger = log::get("call");
    // The object keys come out in ascending order: nlohmann's objects are sorted maps.
    if (logger->should_log(spdlog::level::info)) logger->info("call {}: {} {}", call_id, event, data.dump());
    net::SENDER.send(net::NetCommand{net::NetCommand::Ws{protocol::ClientMessage{
        protocol::ClientMessage::CallDiag{call_id, event, data}}}});
}

nlohmann::json device() { return {{"platform", "linux"}, {"version", net::k_version}, {"mode", ""}}; }

}  // namespace tarnwick::call
