// Field tables of the records in conversation_records.hpp, in declaration order (the
// order of the array form).
#include "protocol/conversation_records.hpp"

namespace tarnwick::protocol {

const RecordSpec<UnreadPmItem>& record_spec(Tag<UnreadPmItem>) {
    // The table and the spec built from it are static because the function returns a reference
    // that callers use after it has returned. The array form matches elements to fields by
    // position, so a new row must go where its member stands in the struct.
    static constexpr Field<UnreadPmItem> fields[] = {
        required_field<&UnreadPmItem::sender_id>("sender_id"),
        required_field<&UnreadPmItem::sender_name>("sender_name"),
        defaulted_field<&UnreadPmItem::sender_role>("sender_role"),
        required_field<&UnreadPmItem::unread_count>("unread_count"),
        defaulted_field<&UnreadPmItem::last_message>("last_message"),
        defaulted_field<&UnreadPmItem::last_ts>("last_ts"),
    };
    static constexpr RecordSpec<UnreadPmItem> spec{"struct UnreadPmItem", fields};
    return spec;
}

const RecordSpec<ConversationSummary>& record_spec(Tag<ConversationSummary>) {
    // Unlike in UnreadPmItem, the unread count is defaulted here, not required. The photo alone
    // fills a std::optional, which lets merge_summary tell an absent photo from a given one and
    // keep the entry's current photo.
    static constexpr Field<ConversationSummary> fields[] = {
        required_field<&ConversationSummary::peer_id>("peer_id"),
        required_field<&ConversationSummary::peer_name>("peer_name"),
        defaulted_field<&ConversationSummary::peer_role>("peer_role"),
        optional_field<&ConversationSummary::peer_photo>("peer_photo"),
        defaulted_field<&ConversationSummary::last_message>("last_message"),
        defaulted_field<&ConversationSummary::last_ts>("last_ts"),
        defaulted_field<&ConversationSummary::unread_count>("unread_count"),
    };
    static constexpr RecordSpec<ConversationSummary> spec{"struct ConversationSummary", fields};
    return spec;
}

}  // namespace tarnwick::protocol
