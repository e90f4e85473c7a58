// The sign-in endpoints: /auth/locate, /login, /signup, /user/me,
// /users/username-available and /password-reset/request.
#pragma once

#include "routes.hpp"

namespace local_service {

void add_auth_routes(Router& router);

}  // namespace local_service
