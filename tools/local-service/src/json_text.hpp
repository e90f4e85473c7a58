// JSON written for a client. Texts taken from forms, queries and file names
// may hold bytes that are not UTF-8; they go out replaced (U+FFFD), so that
// one such text never makes every later read of its record fail.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace local_service {

inline std::string json_text(const nlohmann::json& value, int indent = -1) {
    return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace local_service
