// The own account: the profile and its photo, the export of one's data,
// deleting the account, the theme and the terms kept with it, the unread
// counts. export_json is shared with the administrators' export.
#pragma once

#include "routes.hpp"

namespace local_service {

void add_account_routes(Router& router);

// Everything the service holds about one account, as exported.
json export_json(const Model& m, const Account& a);

// Removes an account with its sessions, contacts, nicknames and memberships.
void remove_account(Model& m, int32_t id);

}  // namespace local_service
