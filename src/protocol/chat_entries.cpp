// Field tables of the chat line and private message records, in declaration
// order (the order of the array form and of missing-field reports).
#include "protocol/chat_entries.hpp"

namespace tarnwick::protocol {

// The table and spec are static because the caller gets a reference that must outlive the call.
// Only sender_id, sender_name and message have to be present; a line without id or ts still reads,
// with those strings left empty.
const RecordSpec<ChatEntry>& record_spec(Tag<ChatEntry>) {
    // In the array form position decides the member: counting from 0, reply_to is element 8 and
    // reactions element 9. Moving a row changes which element feeds which member.
    static constexpr Field<ChatEntry> fields[] = {
        defaulted_field<&ChatEntry::id>("id"),
        defaulted_field<&ChatEntry::ts>("ts"),
        required_field<&ChatEntry::sender_id>("sender_id"),
        required_field<&ChatEntry::sender_name>("sender_name"),
        defaulted_field<&ChatEntry::sender_role>("sender_role"),
        required_field<&ChatEntry::message>("message"),
        defaulted_field<&ChatEntry::msg_type>("msg_type"),
        defaulted_field<&ChatEntry::files>("files"),
        optional_field<&ChatEntry::reply_to>("reply_to"),
        defaulted_field<&ChatEntry::reactions>("reactions"),
        defaulted_field<&ChatEntry::edited>("edited"),
        defaulted_field<&ChatEntry::deleted>("deleted"),
        optional_field<&ChatEntry::task_list_id>("task_list_id"),
    };
    static constexpr RecordSpec<ChatEntry> spec{"struct ChatEntry", fields};
    return spec;
}

const RecordSpec<PmEntry>& record_spec(Tag<PmEntry>) {
    // Unlike a room line, a private message must carry id and ts. recipient_id at position 3
    // pushes the fields up to files one place back, and reactions (9) comes before reply_to (10),
    // so rows cannot be copied over from the ChatEntry table in its order.
    static constexpr Field<PmEntry> fields[] = {
        required_field<&PmEntry::id>("id"),
        required_field<&PmEntry::ts>("ts"),
        required_field<&PmEntry::sender_id>("sender_id"),
        required_field<&PmEntry::recipient_id>("recipient_id"),
        required_field<&PmEntry::sender_name>("sender_name"),
        defaulted_field<&PmEntry::sender_role>("sender_role"),
        required_field<&PmEntry::message>("message"),
        defaulted_field<&PmEntry::msg_type>("msg_type"),
        defaulted_field<&PmEntry::files>("files"),
        defaulted_field<&PmEntry::reactions>("reactions"),
        optional_field<&PmEntry::reply_to>("reply_to"),
        defaulted_field<&PmEntry::edited>("edited"),
        defaulted_field<&PmEntry::deleted>("deleted"),
    };
    static constexpr RecordSpec<PmEntry> spec{"struct PmEntry", fields};
    return spec;
}

}  // namespace tarnwick::protocol
