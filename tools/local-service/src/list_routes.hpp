// The signed-in user's lists: /rooms (the rooms the user may see) and
// /contacts (requests, contacts and sent requests).
#pragma once

#include "routes.hpp"

namespace local_service {

void add_list_routes(Router& router);

}  // namespace local_service
