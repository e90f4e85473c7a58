// call::engine::Watch: the once-a-second look at a call's media counters,
// and the statistics report ("stats") every tenth second and at the end.
#pragma once
#include "call/engine/media_shared.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace tarnwick::call::engine {

using TypeCounts = std::map<std::string, std::uint32_t>;

struct Watch {
    std::optional<std::array<std::uint64_t, 6>> last_report;
    std::uint32_t ticks = 0;
    std::uint32_t peak = 0;
    std::uint32_t reopens = 0;

    void tick(const Diag& diag, Shared& shared, const TypeCounts& remote_types);
    // The report since the previous one; advances the baseline.
    nlohmann::json report(Shared& shared, const TypeCounts& remote_types, bool final);
};

}  // namespace tarnwick::call::engine
