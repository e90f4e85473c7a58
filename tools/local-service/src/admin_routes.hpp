// The administrators' lists (rooms, users, active users) and actions
// (deleting rooms and accounts, a user's export, roles, removing someone
// from a room for a day). Every route refuses anyone but an administrator.
#pragma once

#include "routes.hpp"

namespace local_service {

void add_admin_routes(Router& router);

}  // namespace local_service
