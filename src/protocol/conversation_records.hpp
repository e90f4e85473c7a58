// Records that sum up private conversations for the partner list: unread
// notices and recent conversations, as the service sends them inside live
// messages. Plain data; read by the engine in reader.hpp through the field
// tables in conversation_records.cpp.
#pragma once
#include "protocol/reader.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace tarnwick::protocol {

struct UnreadPmItem {
    std::string sender_id;
    std::string sender_name;
    std::string sender_role;
    std::uint32_t unread_count = 0;
    std::string last_message;
    std::string last_ts;
    bool operator==(const UnreadPmItem&) const = default;
};

struct ConversationSummary {
    std::string peer_id;
    std::string peer_name;
    std::string peer_role;
    std::optional<std::string> peer_photo;
    std::string last_message;
    std::string last_ts;
    std::uint32_t unread_count = 0;
    bool operator==(const ConversationSummary&) const = default;
};

const RecordSpec<UnreadPmItem>& record_spec(Tag<UnreadPmItem>);
const RecordSpec<ConversationSummary>& record_spec(Tag<ConversationSummary>);

}  // namespace tarnwick::protocol
