// What a REST change leaves for the live connections, delivered once the
// request has been answered: its pushes to accounts, the model's broadcasts
// to every signed-in connection and the connections it takes out of rooms.
#pragma once

#include "live.hpp"
#include "routes.hpp"

namespace local_service {

void deliver(Model& m, Hub& hub, Reply& rep);

}  // namespace local_service
