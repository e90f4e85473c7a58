// Task lists of a room, their items and the items' comments. Every change
// to a list or an item is answered with the whole list as it now stands.
#pragma once

#include "routes.hpp"

namespace local_service {

void add_task_routes(Router& router);

}  // namespace local_service
