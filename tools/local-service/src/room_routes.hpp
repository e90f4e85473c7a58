// Rooms: the list and its search, creating, members, pins, invitations,
// leaving, renaming, clearing, pages of older history (rooms and private
// conversations) and the history search.
#pragma once

#include "routes.hpp"

namespace local_service {

void add_room_routes(Router& router);

// Lines per page of older history.
inline constexpr size_t older_page = 50;

}  // namespace local_service
