// App::handle_server: where every pushed live message of the service enters
// the state. Each kind goes to its reaction (server_reactions.hpp); the
// lookups the reactions share live here too.
#include <fmt/format.h>

#include <algorithm>
#include <variant>

#include "app/app.hpp"
#include "app/server_reactions.hpp"
#include "protocol/ids.hpp"

namespace tarnwick::app {

void App::handle_server(Context& ctx, const protocol::ServerMessage& message) {
    server::Scope scope{*this, ctx, my_id};
    std::visit([&](const auto& kind) { server::react(scope, kind); }, message.kind);
}

std::pair<std::string, std::string> App::who(const std::string& user_id) const {
    auto present = std::find_if(room_users.begin(), room_users.end(), [&](const auto& u) { return u.id == user_id; });
    if (present != room_users.end()) return {present->name, present->role};
    if (auto n = protocol::numeric_id(user_id)) {
        auto member = std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.id == *n; });
        if (member != members.end()) return {member->name, member->role.value_or("")};
    }
    return {user_id, {}};
}

std::string App::room_name(std::int32_t room_id) const {
    auto it = std::find_if(rooms.begin(), rooms.end(), [&](const auto& r) { return r.id == room_id; });
    return it != rooms.end() ? it->name : fmt::format("Room {}", room_id);
}

}  // namespace tarnwick::app
