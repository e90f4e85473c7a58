/*
 * Decides which id a new private message gets and which line it may quote, by searching what the
 * model already stores.
 */
#include "private_lines.hpp"

#include <algorithm>

namespace local_service {

// Files and reactions are looked up by key first; an id found in neither costs a pass over the
// lines of the rooms and then the private messages.
bool message_id_held(const Model& m, const std::string& id) {
    if (m.message_files.count(id) || m.reactions.count(id)) return true;
    for (const auto& r : m.rooms)
        if (std::any_of(r.lines.begin(), r.lines.end(), [&](const RoomLine& l) { return l.id == id; })) return true;
    return std::any_of(m.private_messages.begin(), m.private_messages.end(),
                       [&](const PrivateMessage& p) { return p.id == id; });
}

// An absent, empty, service-shaped or already held id is replaced without an error, so the caller
// must go on with the returned id, not the one the client sent.
std::string private_message_id(Model& m, const std::optional<std::string>& client_id) {
    if (client_id && !client_id->empty() && !service_made_id(*client_id) && !message_id_held(m, *client_id))
        return *client_id;
    return m.next_message_id("p-");
}

const PrivateMessage* private_between(const Model& m, const std::string& id, int32_t one, int32_t other) {
    for (const auto& p : m.private_messages)
        if (p.id == id && ((p.from == one && p.to == other) || (p.from == other && p.to == one))) return &p;
    return nullptr;
}

std::optional<std::string> conversation_reply(const Model& m, const std::optional<std::string>& reply_to, int32_t from,
                                              int32_t to) {
    if (!reply_to || !private_between(m, *reply_to, from, to)) return std::nullopt;
    return reply_to;
}

}  // namespace local_service
