// Field tables of the records in task_records.hpp, in declaration order (the
// order of the array form).
#include "protocol/task_records.hpp"

namespace tarnwick::protocol {

// Describes how each task record is read: a row ties a member name in the JSON to a C++ member and
// says whether it is required, optional or defaulted. The overload is chosen by the type of the
// unnamed Tag argument, and the specs are static, so the returned references stay valid after the
// call.
const RecordSpec<TaskItem>& record_spec(Tag<TaskItem>) {
    static constexpr Field<TaskItem> fields[] = {
        required_field<&TaskItem::id>("id"),
        required_field<&TaskItem::list_id>("list_id"),
        required_field<&TaskItem::text>("text"),
        required_field<&TaskItem::status>("status"),
        optional_field<&TaskItem::assignee_id>("assignee_id"),
        optional_field<&TaskItem::assignee_name>("assignee_name"),
        defaulted_field<&TaskItem::position>("position"),
        defaulted_field<&TaskItem::updated_at>("updated_at"),
        optional_field<&TaskItem::updated_by_name>("updated_by_name"),
        defaulted_field<&TaskItem::comment_count>("comment_count"),
        optional_field<&TaskItem::note>("note"),
    };
    static constexpr RecordSpec<TaskItem> spec{"struct TaskItem", fields};
    return spec;
}

// Row order matters: swapping room_id and title here would change which array element each one is
// read from.
const RecordSpec<TaskList>& record_spec(Tag<TaskList>) {
    static constexpr Field<TaskList> fields[] = {
        required_field<&TaskList::id>("id"),
        required_field<&TaskList::room_id>("room_id"),
        required_field<&TaskList::title>("title"),
        optional_field<&TaskList::created_by>("created_by"),
        optional_field<&TaskList::created_by_name>("created_by_name"),
        defaulted_field<&TaskList::created_at>("created_at"),
        defaulted_field<&TaskList::items>("items"),
    };
    static constexpr RecordSpec<TaskList> spec{"struct TaskList", fields};
    return spec;
}

// The required kind is the sixth row, behind optional and defaulted ones, so an array form has to
// reach that far even when the rows before it have nothing to say.
const RecordSpec<TaskComment>& record_spec(Tag<TaskComment>) {
    static constexpr Field<TaskComment> fields[] = {
        required_field<&TaskComment::id>("id"),
        required_field<&TaskComment::item_id>("item_id"),
        optional_field<&TaskComment::user_id>("user_id"),
        optional_field<&TaskComment::user_name>("user_name"),
        defaulted_field<&TaskComment::body>("body"),
        required_field<&TaskComment::kind>("kind"),
        defaulted_field<&TaskComment::created_at>("created_at"),
    };
    static constexpr RecordSpec<TaskComment> spec{"struct TaskComment", fields};
    return spec;
}

}  // namespace tarnwick::protocol
