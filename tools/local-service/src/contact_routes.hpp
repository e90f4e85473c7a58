// Contacts (requests, acceptance, removal, private nicknames), the own user
// name, one user's profile and the user search.
#pragma once

#include "routes.hpp"

namespace local_service {

void add_contact_routes(Router& router);

}  // namespace local_service
