// Call diagnostics: every one is (call id, event name, JSON data), written to
// the log under "tarnwick_core::call" and sent to the service as CallDiag
// through net::SENDER. Reporting never fails its caller: without a network
// client the diagnostic is only logged.
#pragma once
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace tarnwick::call {

void diag(const std::string& call_id, const std::string& event, const nlohmann::json& data);

// Where diagnostics go instead of the log and the service: a call's media
// process hands them to the window's process, which reports them.
using DiagSink = std::function<void(const std::string& call_id, const std::string& event, const nlohmann::json& data)>;
void use_diag_sink(DiagSink sink);

// Logs the diagnostic and sends it to the service, whatever sink is in use:
// what the window's process does with those a media process hands over.
void report_diag(const std::string& call_id, const std::string& event, const nlohmann::json& data);

// This client as the engine's first diagnostic describes it: exactly
// "platform", "version" and "mode".
nlohmann::json device();

}  // namespace tarnwick::call
