#include "net/failure.hpp"

#include "net/http.hpp"

#include <nlohmann/json.hpp>

namespace tarnwick::net {

std::optional<std::string> server_error(std::string_view body) {
    auto j = nlohmann::json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    auto it = j.find("error");
    if (it == j.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::string say(std::string_view text, std::string_view friendly) {
    if (text.substr(0, 5) == "HTTP ") return std::string(friendly);
    return std::string(text);
}

std::string unreachable_text(std::string_view detail) {
    return "Could not reach the server: " + std::string(detail);
}

std::string status_text(long status) {
    return "HTTP " + std::to_string(status) + " " + std::string(http::reason_phrase(status));
}

std::string refused_text(long status, std::string_view body) {
    if (auto e = server_error(body)) return *e;
    return status_text(status);
}

std::string unexpected_text(std::string_view detail) { return "Unexpected reply: " + std::string(detail); }

}  // namespace tarnwick::net
