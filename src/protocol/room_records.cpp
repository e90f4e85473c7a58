// Field tables of the records in room_records.hpp, in declaration order (the
// order of the array form).
#include "protocol/room_records.hpp"

namespace tarnwick::protocol {

// Gives the reading engine one table per room record, pairing each JSON key with a presence rule
// and the member it fills. read_value fetches a table through record_spec and matches it by key
// for an object or by position for an array. Moving an entry therefore changes what the array form
// means, but not the object form. Fields and specs are static because callers get a reference and
// the spec holds only a span of its fields.
const RecordSpec<RoomInfo>& record_spec(Tag<RoomInfo>) {
    // Three elements are enough in the array form, as nothing after is_private is required:
    // [5,"Hall",false] reads, while [5,"Hall"] fails with invalid length 2.
    static constexpr Field<RoomInfo> fields[] = {
        required_field<&RoomInfo::id>("id"),
        required_field<&RoomInfo::name>("name"),
        required_field<&RoomInfo::is_private>("is_private"),
        defaulted_field<&RoomInfo::max_capacity>("max_capacity"),
        defaulted_field<&RoomInfo::user_count>("user_count"),
        defaulted_field<&RoomInfo::is_member>("is_member"),
        defaulted_field<&RoomInfo::unread>("unread"),
        defaulted_field<&RoomInfo::is_new>("is_new"),
        defaulted_field<&RoomInfo::last_activity>("last_activity"),
        defaulted_field<&RoomInfo::created_at>("created_at"),
        optional_field<&RoomInfo::owner_id>("owner_id"),
        optional_field<&RoomInfo::has_password>("has_password"),
        defaulted_field<&RoomInfo::is_owner>("is_owner"),
        defaulted_field<&RoomInfo::can_delete>("can_delete"),
        defaulted_field<&RoomInfo::can_manage>("can_manage"),
    };
    static constexpr RecordSpec<RoomInfo> spec{"struct RoomInfo", fields};
    return spec;
}

const RecordSpec<MemberInfo>& record_spec(Tag<MemberInfo>) {
    // A null role reads as none, but a null online fails; leaving online out keeps false.
    static constexpr Field<MemberInfo> fields[] = {
        required_field<&MemberInfo::id>("id"),
        required_field<&MemberInfo::name>("name"),
        optional_field<&MemberInfo::role>("role"),
        optional_field<&MemberInfo::photo_url>("photo_url"),
        optional_field<&MemberInfo::username>("username"),
        defaulted_field<&MemberInfo::online>("online"),
        optional_field<&MemberInfo::can_message>("can_message"),
    };
    static constexpr RecordSpec<MemberInfo> spec{"struct MemberInfo", fields};
    return spec;
}

const RecordSpec<RoomFile>& record_spec(Tag<RoomFile>) {
    // size is 64-bit, so 3000000000 reads there, while the same number in id is out of range.
    static constexpr Field<RoomFile> fields[] = {
        required_field<&RoomFile::id>("id"),
        required_field<&RoomFile::filename>("filename"),
        required_field<&RoomFile::mime>("mime"),
        required_field<&RoomFile::size>("size"),
        defaulted_field<&RoomFile::uploader>("uploader"),
        optional_field<&RoomFile::width>("width"),
        optional_field<&RoomFile::height>("height"),
        defaulted_field<&RoomFile::created_at>("created_at"),
    };
    static constexpr RecordSpec<RoomFile> spec{"struct RoomFile", fields};
    return spec;
}

}  // namespace tarnwick::protocol
