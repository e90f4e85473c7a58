// The sign-in endpoints: /auth/locate, /login, /signup, /user/me,
// /users/username-available and /password-reset/request.
#pragma once

#include "routes.hpp"

namespace local_service {

void add_auth_routes(Router& router);

// A sign-in with a password, by the form or by the browser's page: the
// account when the password is right, else the refusal's status (401, or
// 429 while wrong passwords must wait) and text. `a` is the account the
// login names, if any; wrong tries count against it from `peer`.
struct PasswordSignIn {
    Account* account = nullptr;
    unsigned status = 401;
    std::string error;
};
PasswordSignIn check_sign_in(Model& m, Account* a, const std::string& login, const std::string& password,
                             const std::string& peer);

}  // namespace local_service
