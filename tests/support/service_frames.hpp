// The live frames of one type that reached the local service, parsed.
#pragma once
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "service.hpp"

namespace tarnwick::test {

inline std::vector<nlohmann::json> frames_of(const local_service::Service& service, const std::string& type) {
    std::vector<nlohmann::json> out;
    for (const auto& f : service.frames()) {
        auto j = nlohmann::json::parse(f.text, nullptr, false);
        if (j.is_object() && j.value("type", "") == type) out.push_back(j);
    }
    return out;
}

}  // namespace tarnwick::test
