// Call diagnostics: every one is (call id, event name, JSON data), written to
// the log under "tarnwick_core::call" and sent to the service as CallDiag
// through net::SENDER. Reporting never fails its caller: without a network
// client the diagnostic is only logged.
#pragma once
#include <nlohmann/json.hpp>

#include <string>

namespace tarnwick::call {

void diag(const std::string& call_id, const std::string& event, const nlohmann::json& data);

// This client as the engine's first diagnostic describes it: exactly
// "platform", "version" and "mode".
nlohmann::json device();

}  // namespace tarnwick::call
