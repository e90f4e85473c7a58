// Ids and quotes of private messages. The client names its own messages
// ("d-..."), so that its copy and the service's echo meet; such an id is
// kept only while no stored line holds it, and never in the service's own
// shape, so one sender's id cannot land on anyone else's line. A reply
// quotes only a line of its own conversation.
#pragma once

#include "model.hpp"

#include <optional>
#include <string>

namespace local_service {

// Whether a room line or a private message holds this id, or anything is kept under it.
bool message_id_held(const Model& m, const std::string& id);

// The id for a new private message: the client's when it may have it, else a new one.
std::string private_message_id(Model& m, const std::optional<std::string>& client_id);

// The private message with this id between the two accounts, either way, or none.
const PrivateMessage* private_between(const Model& m, const std::string& id, int32_t one, int32_t other);

// The quote a new private message from `from` to `to` may carry: the id when
// it names a line of their conversation, else none.
std::optional<std::string> conversation_reply(const Model& m, const std::optional<std::string>& reply_to, int32_t from,
                                              int32_t to);

}  // namespace local_service
