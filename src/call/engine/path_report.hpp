// The path report: which candidate pair a connected call uses, built from
// the stack's statistics ({"pair": null} when none is selected).
#pragma once
#include <nlohmann/json.hpp>

#include <string>

namespace tarnwick::call::engine {

// `stats` is the report as Peer::stats gives it; `relay_protocol` is what a
// relay candidate used, since the statistics do not say it.
nlohmann::json chosen_path(const nlohmann::json& stats, const std::string& relay_protocol);

}  // namespace tarnwick::call::engine
