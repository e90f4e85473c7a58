// The failure texts of the network client, shaped by one rule for the
// sign-in flows and the request routines alike: no response, a refused
// request, a successful reply that does not read.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick::net {

// The "error" string of a JSON object body, or nothing.
std::optional<std::string> server_error(std::string_view body);

// The friendly text when `text` begins with "HTTP ", else `text` unchanged.
std::string say(std::string_view text, std::string_view friendly);

// "Could not reach the server: {}".
std::string unreachable_text(std::string_view detail);
// "HTTP 404 Not Found".
std::string status_text(long status);
// The body's "error" text, else status_text(status).
std::string refused_text(long status, std::string_view body);
// "Unexpected reply: {}".
std::string unexpected_text(std::string_view detail);

}  // namespace tarnwick::net
