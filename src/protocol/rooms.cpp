// Room list rules; see rooms.hpp.
#include "protocol/rooms.hpp"

#include "protocol/text_fold.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <numeric>

namespace tarnwick::protocol {

// Orders the room list, picks what opening a room does, and turns room data into attachments and
// notices. The functions keep no state; only sort_rooms changes its argument, sorting small keys
// first and then moving each room once into its place.
void sort_rooms(std::vector<RoomInfo>& rooms) {
    if (rooms.size() < 2) return;
    struct Key {
        // A view into the room's own string, so no room may be moved until the sort is done.
        std::string_view activity;
        std::string name;  // lower-cased once, not per comparison
        std::size_t index;
    };
    std::vector<Key> keys;
    keys.reserve(rooms.size());
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        const auto& r = rooms[i];
        keys.push_back({r.last_activity.empty() ? std::string_view(r.created_at) : std::string_view(r.last_activity),
                        lower(r.name), i});
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.activity != b.activity) return a.activity > b.activity;
        return std::string_view(a.name) < std::string_view(b.name);
    });
    std::vector<RoomInfo> sorted;
    sorted.reserve(rooms.size());
    for (const auto& k : keys) sorted.push_back(std::move(rooms[k.index]));
    rooms = std::move(sorted);
}

RoomOpening room_opening(const RoomInfo& room, std::optional<std::int32_t> joined_room) {
    // An empty joined_room equals no id; a match wins even for a private room.
    if (joined_room == room.id) return RoomOpening::switch_to;
    if (!room.is_private || room.is_member) return RoomOpening::join;
    // Unknown counts as having a password, so the dialog opens rather than a refusal.
    if (room.has_password.value_or(true)) return RoomOpening::ask_password;
    return RoomOpening::invite_only;
}

FileRef file_ref(const RoomFile& f) { return FileRef{f.id, f.filename, f.mime, f.size, f.width, f.height}; }

std::string invite_only_notice(std::string_view room_name) {
    return fmt::format("\u201c{}\u201d is invite-only. Ask one of its members to invite you.", room_name);
}

}  // namespace tarnwick::protocol
