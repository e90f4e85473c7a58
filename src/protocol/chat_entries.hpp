// Stored messages as the service sends them: a line of a room's chat and a
// message of a private conversation (call-log entries included). Plain
// values; read by the engine in reader.hpp through the tables in chat_entries.cpp.
#pragma once

#include "protocol/chat_parts.hpp"
#include "protocol/reader.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::protocol {

// One line of a room's chat. `id` may be empty: such a line names no line
// (see same_line_id and paging_anchor in ids.hpp).
struct ChatEntry {
    std::string id;
    std::string ts;
    std::string sender_id;
    std::string sender_name;
    std::string sender_role;
    std::string message;
    std::string msg_type;  // "tasks", "call", anything else: an ordinary line
    std::vector<FileRef> files;
    std::optional<ReplyRef> reply_to;
    std::vector<Reaction> reactions;
    bool edited = false;
    bool deleted = false;
    std::optional<std::int32_t> task_list_id;  // meaningful only for "tasks" lines

    bool operator==(const ChatEntry&) const = default;
};

// One message of a private conversation. Note `reactions` before `reply_to`:
// the order of the array form differs from ChatEntry's.
struct PmEntry {
    std::string id;
    std::string ts;
    std::string sender_id;
    std::string recipient_id;
    std::string sender_name;
    std::string sender_role;
    std::string message;
    std::string msg_type;  // "call" marks a call-log entry
    std::vector<FileRef> files;
    std::vector<Reaction> reactions;
    std::optional<ReplyRef> reply_to;
    bool edited = false;
    bool deleted = false;

    bool operator==(const PmEntry&) const = default;
};

const RecordSpec<ChatEntry>& record_spec(Tag<ChatEntry>);
const RecordSpec<PmEntry>& record_spec(Tag<PmEntry>);

}  // namespace tarnwick::protocol
