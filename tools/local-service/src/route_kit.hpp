// Small helpers the route files share: ids from the path, integer and
// boolean members of a body, and the JSON shapes of rooms, members and
// contacts as the client reads them.
#pragma once

#include "routes.hpp"

#include <optional>
#include <string>

namespace local_service {

// A path parameter as a whole decimal number, or none.
std::optional<int32_t> int_param(const Call& c, const char* name);
std::optional<int32_t> int_field(const json& body, const char* key);
std::string query_value(const Call& c, const char* key);

bool is_member(const Room& r, int32_t account);
json room_info_json(const Model& m, const Room& r, int32_t viewer);
json member_info_json(const Model& m, const Account& a);
// Clients reload the member list of an open room only when told, so every
// change of who belongs to a room is pushed to each of its members.
void tell_members_changed(Reply& rep, const Room& r);

}  // namespace local_service
