// Field tables of the records in user_records.hpp, in declaration order (the
// order of the array form).
#include "protocol/user_records.hpp"

namespace tarnwick::protocol {

// Describes to the reading engine how each people record is filled. Every function pairs member
// pointers with their key names in a static constexpr table and returns a reference to a static
// spec over it, so nothing is rebuilt per call and the reference stays valid. The Tag parameter
// only selects the overload for a record type. Members held as std::optional go through
// optional_field, plain ones through required_field or defaulted_field; a member that changes its
// type has to change its entry as well.
const RecordSpec<UserData>& record_spec(Tag<UserData>) {
    static constexpr Field<UserData> fields[] = {
        required_field<&UserData::id>("id"),
        required_field<&UserData::name>("name"),
        defaulted_field<&UserData::role>("role"),
        optional_field<&UserData::photo_url>("photo_url"),
        optional_field<&UserData::username>("username"),
        optional_field<&UserData::current_room_id>("current_room_id"),
    };
    static constexpr RecordSpec<UserData> spec{"struct UserData", fields};
    return spec;
}

const RecordSpec<CallPeer>& record_spec(Tag<CallPeer>) {
    static constexpr Field<CallPeer> fields[] = {
        required_field<&CallPeer::id>("id"),
        required_field<&CallPeer::name>("name"),
        optional_field<&CallPeer::photo_url>("photo_url"),
    };
    static constexpr RecordSpec<CallPeer> spec{"struct CallPeer", fields};
    return spec;
}

// The "id" entry looks like the one of CallPeer, but the member behind it is a 32-bit account
// number here and a text there.
const RecordSpec<ContactPeer>& record_spec(Tag<ContactPeer>) {
    static constexpr Field<ContactPeer> fields[] = {
        required_field<&ContactPeer::id>("id"),
        required_field<&ContactPeer::username>("username"),
        required_field<&ContactPeer::name>("name"),
        optional_field<&ContactPeer::photo_url>("photo_url"),
    };
    static constexpr RecordSpec<ContactPeer> spec{"struct ContactPeer", fields};
    return spec;
}

// The username is optional here although ContactPeer requires it. The two defaulted members,
// direction and online, start out empty and false in the struct.
const RecordSpec<ContactRow>& record_spec(Tag<ContactRow>) {
    static constexpr Field<ContactRow> fields[] = {
        required_field<&ContactRow::id>("id"),
        required_field<&ContactRow::user_id>("user_id"),
        optional_field<&ContactRow::username>("username"),
        required_field<&ContactRow::name>("name"),
        optional_field<&ContactRow::photo_url>("photo_url"),
        optional_field<&ContactRow::role>("role"),
        optional_field<&ContactRow::nickname>("nickname"),
        required_field<&ContactRow::status>("status"),
        defaulted_field<&ContactRow::direction>("direction"),
        defaulted_field<&ContactRow::online>("online"),
    };
    static constexpr RecordSpec<ContactRow> spec{"struct ContactRow", fields};
    return spec;
}

// The role is optional here, while UserData keeps a plain text with a default. has_password stays
// optional so that account_has_password can tell an absent value from an explicit false.
const RecordSpec<UserInfo>& record_spec(Tag<UserInfo>) {
    static constexpr Field<UserInfo> fields[] = {
        required_field<&UserInfo::id>("id"),
        required_field<&UserInfo::name>("name"),
        optional_field<&UserInfo::role>("role"),
        optional_field<&UserInfo::photo_url>("photo_url"),
        optional_field<&UserInfo::email>("email"),
        optional_field<&UserInfo::username>("username"),
        optional_field<&UserInfo::theme>("theme"),
        defaulted_field<&UserInfo::email_reminder>("email_reminder"),
        optional_field<&UserInfo::has_password>("has_password"),
    };
    static constexpr RecordSpec<UserInfo> spec{"struct UserInfo", fields};
    return spec;
}

// The user member is itself a record, a whole UserInfo, so changes to that table also change how a
// sign-in reply reads.
const RecordSpec<LoginResponse>& record_spec(Tag<LoginResponse>) {
    static constexpr Field<LoginResponse> fields[] = {
        required_field<&LoginResponse::token>("token"),
        required_field<&LoginResponse::user>("user"),
    };
    static constexpr RecordSpec<LoginResponse> spec{"struct LoginResponse", fields};
    return spec;
}

// email stands before photo_url here, the reverse of UserInfo, so the two orders must not be
// aligned with each other.
const RecordSpec<UserSearchHit>& record_spec(Tag<UserSearchHit>) {
    static constexpr Field<UserSearchHit> fields[] = {
        required_field<&UserSearchHit::id>("id"),
        required_field<&UserSearchHit::name>("name"),
        optional_field<&UserSearchHit::email>("email"),
        optional_field<&UserSearchHit::photo_url>("photo_url"),
        optional_field<&UserSearchHit::username>("username"),
    };
    static constexpr RecordSpec<UserSearchHit> spec{"struct UserSearchHit", fields};
    return spec;
}

}  // namespace tarnwick::protocol
