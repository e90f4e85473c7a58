#include "net/failure.hpp"

#include "net/http.hpp"
#include "protocol/value.hpp"

namespace tarnwick::net {

std::optional<std::string> server_error(std::string_view body) {
    // Read through the buffered value for its bounded cost: a refusal's body
    // may be as hostile as any reply.
    auto doc = protocol::parse_value(body);
    if (!doc || doc->root().kind() != protocol::Value::Kind::object) return std::nullopt;
    std::optional<protocol::Value> error;
    for (const auto& m : doc->root().members())
        if (m.key == "error") error = m.value;  // of a key given twice the last wins
    if (!error || error->kind() != protocol::Value::Kind::string) return std::nullopt;
    return std::string(error->text());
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
