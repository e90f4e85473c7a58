// The room, invite and people searches behind the search fields. The room
// search waits for a pause in typing and sends each distinct query once; the
// invite and people searches ask at once for each distinct text. Answers
// come back as network events, which keep only those that match the field.
#include <algorithm>

#include "app/app.hpp"
#include "base/utf8.hpp"
#include "app/text_rules.hpp"

namespace tarnwick::app {

namespace {

// Seconds without a change before the room query goes out.
constexpr double k_room_pause = 0.22;
constexpr std::size_t k_min_query = 2;
// room_typed_at after the query went out.
constexpr double k_sent = -1;

}  // namespace

std::optional<std::vector<protocol::RoomInfo>> App::room_search(double now) {
    std::string q = trimmed(room_query);
    if (utf8::count(q) < k_min_query) return std::nullopt;
    if (q != room_sent) {
        room_sent = q;
        room_typed_at = now;
    } else if (room_typed_at >= 0 && now - room_typed_at >= k_room_pause) {
        room_typed_at = k_sent;
        net.rest(net::Rest{net::Rest::RoomSearch{q}});
    }
    if (room_hits.first != q) return std::nullopt;
    std::vector<protocol::RoomInfo> shown;
    shown.reserve(room_hits.second.size());
    for (const auto& hit : room_hits.second) {
        auto local = std::find_if(rooms.begin(), rooms.end(), [&](const auto& r) { return r.id == hit.id; });
        if (local == rooms.end()) {
            shown.push_back(hit);
            continue;
        }
        // The list knows membership and unread marks; only the search knows the password.
        shown.push_back(*local);
        shown.back().has_password = hit.has_password;
    }
    return shown;
}

void App::maybe_invite_search() {
    std::string q = trimmed(invite_query);
    if (q == invite_sent) return;
    invite_sent = q;
    if (utf8::count(q) >= k_min_query)
        net.rest(net::Rest{net::Rest::InviteSearch{q}});
    else
        invite_hits.clear();
}

void App::maybe_contact_search() {
    std::string q = without_leading_at(trimmed(find_query));
    if (q == find_sent) return;
    find_sent = q;
    if (utf8::count(q) >= k_min_query)
        net.rest(net::Rest{net::Rest::ContactSearch{q}});
    else
        find_hits.clear();
}

}  // namespace tarnwick::app
