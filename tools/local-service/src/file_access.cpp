/*
 * Works out access afresh from the model on each call, so it follows rooms, messages and accounts
 * as they are now. may_read_file tries the uploader and profile pictures first, then rooms and
 * their lines, then private messages, and stops at the first ground that holds.
 */
#include "file_access.hpp"

#include <algorithm>

namespace local_service {
namespace {

bool member_of(const Room& r, int32_t account) { return r.members.count(account) || r.owner_id == account; }

// Whoever may read the room's lines: anyone for a public room, the members for a private one.
bool reads_room(const Room& r, int32_t account) { return !r.is_private || member_of(r, account); }

// A message with no entry in message_files carries nothing.
bool carries(const Model& m, const std::string& message_id, int32_t file_id) {
    auto it = m.message_files.find(message_id);
    return it != m.message_files.end() && std::find(it->second.begin(), it->second.end(), file_id) != it->second.end();
}

}  // namespace

bool is_profile_picture(const Model& m, const StoredFile& f) {
    if (f.photo) return true;
    // Accounts name a picture by path, so file 12 is looked for as "/photos/12".
    const std::string url = "/photos/" + std::to_string(f.id);
    return std::any_of(m.accounts.begin(), m.accounts.end(), [&](const Account& a) { return a.photo_url == url; });
}

bool may_read_file(const Model& m, const StoredFile& f, int32_t reader) {
    if (f.uploader == reader || is_profile_picture(m, f)) return true;
    for (const auto& r : m.rooms) {
        // A private room closed to the reader gives no access, but the file may still be reachable
        // through another room.
        if (!reads_room(r, reader)) continue;
        if (f.room_id == r.id) return true;
        for (const auto& line : r.lines)
            if (carries(m, line.id, f.id)) return true;
    }
    for (const auto& p : m.private_messages)
        if ((p.from == reader || p.to == reader) && carries(m, p.id, f.id)) return true;
    return false;
}

std::vector<int32_t> own_files(const Model& m, const json& msg, int32_t sender) {
    std::vector<int32_t> out;
    auto ids = msg.find("file_ids");
    if (ids == msg.end() || !ids->is_array()) return out;
    // An id listed twice comes out twice; entries that are not integers or name other people's
    // files are dropped without an error. Comparing as int64_t keeps an id beyond 32 bits from
    // being cut down to match a different file.
    for (auto& id : *ids)
        if (id.is_number_integer())
            for (auto& f : m.files)
                if (f.id == id.get<int64_t>() && f.uploader == sender) out.push_back(f.id);
    return out;
}

}  // namespace local_service
