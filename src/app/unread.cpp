// Unread summaries of the service. A summary may land after messages that
// arrived while it was on its way; it must not clear the marks they made.
#include <algorithm>

#include "app/app.hpp"

namespace tarnwick::app {
namespace {

// Forgets the marks that a summary of `ask` has decided.
template <class Map>
void forget_covered(Map& marks, std::uint64_t ask) {
    std::erase_if(marks, [&](const auto& entry) { return entry.second < ask; });
}

template <class Map, class Key>
bool marked_since(const Map& marks, const Key& key, std::uint64_t ask) {
    auto it = marks.find(key);
    return it != marks.end() && it->second >= ask;
}

}  // namespace

void App::ask_unread() {
    unread_asks.asked += 1;
    net.rest(net::Rest{net::Rest::Unread{unread_asks.asked}});
}

void App::marked_unread(const std::string& peer) { unread_asks.peers[peer] = unread_asks.asked; }

void App::marked_unread(std::int32_t room_id) { unread_asks.rooms[room_id] = unread_asks.asked; }

void App::apply_unread(const net::NetEvent::Unread& summary) {
    const std::uint64_t ask = summary.ask;
    for (auto& room : rooms) {
        bool listed = std::find(summary.rooms.begin(), summary.rooms.end(), room.id) != summary.rooms.end();
        bool kept = room.unread && marked_since(unread_asks.rooms, room.id, ask);
        room.unread = (listed || kept) && joined_room != room.id;
    }
    for (auto& c : contacts) {
        if (std::find(summary.dms.begin(), summary.dms.end(), c.peer_id) != summary.dms.end()) continue;
        if (marked_since(unread_asks.peers, c.peer_id, ask)) continue;
        c.unread = 0;
    }
    forget_covered(unread_asks.peers, ask);
    forget_covered(unread_asks.rooms, ask);
    unread_asks.applied = std::max(unread_asks.applied, ask);
}

}  // namespace tarnwick::app
