// The browser sign-in and the legal pages, as web pages: GET /auth/google
// stands in for the identity provider (pick a sample account, or give an
// e-mail or user name and its password), POST /auth/google signs the choice
// in and sends the browser back to the desktop app's loopback listener with
// the token and the app's own state; GET /privacy and GET /terms.
#pragma once

#include "routes.hpp"

#include <map>
#include <optional>
#include <string>

namespace local_service {

void add_identity_routes(Router& router);

// Why a sign-in request cannot go back to a desktop app: not "native" =
// "loopback", a port that is not 1 to 65535, or a state that is missing or
// not made of 1 to 256 URL-safe characters. The state's value is the app's
// own secret, which only the app can check; nothing when all is well.
std::optional<std::string> loopback_problem(const std::map<std::string, std::string>& fields);

}  // namespace local_service
