// Records that sum up private conversations for the partner list: unread
// notices and recent conversations, as the service sends them inside live
// messages. Plain data; reading is by the record tables.
#pragma once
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

}  // namespace tarnwick::protocol
