// The field tables of the 58 server message kinds, in declaration order
// (the order of the array form), and the dispatch from a kind's index to its
// reader. Defaults come from the member initializers in server_message.hpp.
#include "protocol/server_kinds.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace tarnwick::protocol {
namespace {

using SM = ServerMessage;

// "struct variant ServerMessage::" followed by the kind's tag, built once.
template <class K>
struct VariantName {
    // Held as a string_view, so its size of 30 leaves out the closing NUL, which would otherwise
    // land in the middle of the joined name.
    static constexpr std::string_view prefix = "struct variant ServerMessage::";
    // Joined at compile time into an array of exactly the needed length: a tag of 4 characters
    // gives 34. K::tag has to be a constant expression for this to build.
    static constexpr auto chars = [] {
        std::array<char, prefix.size() + K::tag.size()> a{};
        std::copy(prefix.begin(), prefix.end(), a.begin());
        std::copy(K::tag.begin(), K::tag.end(), a.begin() + prefix.size());
        return a;
    }();
    // The array has no closing NUL, so the view carries the length and must not be passed on as a
    // C string. It points at a static member and stays valid for the whole run.
    static constexpr std::string_view text{chars.data(), chars.size()};
};

// The field table of kind K from its fields in declaration order, built on first use.
template <class K, class... F>
const RecordSpec<K>& kind_spec(F... fields) {
    // Arguments count only on the first call. Each entry is a Field<K>, so there is one table per
    // kind and field count, and a second call site for the same kind with as many fields would
    // silently get the first one's table. A field of another kind does not compile here.
    static const std::array<Field<K>, sizeof...(F)> table{fields...};
    // The spec holds a span into the table, so the table must be static too and come first. With
    // no fields the span is empty.
    static const RecordSpec<K> spec{VariantName<K>::text, table};
    return spec;
}

}  // namespace

// The specs are found by argument-dependent lookup, so they live in the
// namespace of the kinds, not in the unnamed one.

const RecordSpec<SM::Connected>& record_spec(Tag<SM::Connected>) {
    // The key is the name in the message and the member pointer picks the reader, so a member can
    // be renamed without changing what is accepted.
    return kind_spec<SM::Connected>(
        required_field<&SM::Connected::your_id>("your_id"));
}

const RecordSpec<SM::Users>& record_spec(Tag<SM::Users>) {
    return kind_spec<SM::Users>(
        required_field<&SM::Users::users>("users"));
}

const RecordSpec<SM::UserJoined>& record_spec(Tag<SM::UserJoined>) {
    return kind_spec<SM::UserJoined>(
        required_field<&SM::UserJoined::user>("user"));
}

const RecordSpec<SM::UserLeft>& record_spec(Tag<SM::UserLeft>) {
    return kind_spec<SM::UserLeft>(
        required_field<&SM::UserLeft::id>("id"));
}

const RecordSpec<SM::RoomJoinSuccess>& record_spec(Tag<SM::RoomJoinSuccess>) {
    // A broken value is reported before a missing key, because missing keys are looked for only
    // once the object's end is reached: a bad room_id wins over an absent is_private.
    return kind_spec<SM::RoomJoinSuccess>(
        required_field<&SM::RoomJoinSuccess::room_id>("room_id"),
        required_field<&SM::RoomJoinSuccess::is_private>("is_private"));
}

const RecordSpec<SM::RoomJoinError>& record_spec(Tag<SM::RoomJoinError>) {
    return kind_spec<SM::RoomJoinError>(
        required_field<&SM::RoomJoinError::reason>("reason"));
}

const RecordSpec<SM::RoomLeft>& record_spec(Tag<SM::RoomLeft>) {
    // With no fields, the members of an object are skipped but must still be complete. The array
    // form has to be empty: one element already fails with invalid length 1.
    return kind_spec<SM::RoomLeft>();
}

const RecordSpec<SM::RoomHistory>& record_spec(Tag<SM::RoomHistory>) {
    // messages is required but stands second, so the array form needs at least two elements, with
    // null in first place when there is no room_id: [null, messages] reads and leaves has_more at
    // its initializer.
    return kind_spec<SM::RoomHistory>(
        optional_field<&SM::RoomHistory::room_id>("room_id"),
        required_field<&SM::RoomHistory::messages>("messages"),
        defaulted_field<&SM::RoomHistory::has_more>("has_more"),
        optional_field<&SM::RoomHistory::last_read>("last_read"));
}

const RecordSpec<SM::UserChat>& record_spec(Tag<SM::UserChat>) {
    return kind_spec<SM::UserChat>(
        required_field<&SM::UserChat::id>("id"),
        required_field<&SM::UserChat::message_id>("message_id"),
        required_field<&SM::UserChat::message>("message"),
        optional_field<&SM::UserChat::reply_to>("reply_to"));
}

const RecordSpec<SM::UserFile>& record_spec(Tag<SM::UserFile>) {
    // files may be left out of an object, but in the array form it cannot be skipped, because the
    // required message comes after it: at least four elements are needed.
    return kind_spec<SM::UserFile>(
        required_field<&SM::UserFile::id>("id"),
        required_field<&SM::UserFile::message_id>("message_id"),
        defaulted_field<&SM::UserFile::files>("files"),
        required_field<&SM::UserFile::message>("message"),
        optional_field<&SM::UserFile::reply_to>("reply_to"));
}

const RecordSpec<SM::ReactionUpdate>& record_spec(Tag<SM::ReactionUpdate>) {
    return kind_spec<SM::ReactionUpdate>(
        required_field<&SM::ReactionUpdate::message_id>("message_id"),
        required_field<&SM::ReactionUpdate::reactions>("reactions"));
}

const RecordSpec<SM::MessageEdited>& record_spec(Tag<SM::MessageEdited>) {
    // When several required keys are absent, the first in table order is named, so an empty object
    // reports message_id and not message.
    return kind_spec<SM::MessageEdited>(
        required_field<&SM::MessageEdited::message_id>("message_id"),
        required_field<&SM::MessageEdited::message>("message"));
}

const RecordSpec<SM::MessageDeleted>& record_spec(Tag<SM::MessageDeleted>) {
    return kind_spec<SM::MessageDeleted>(
        required_field<&SM::MessageDeleted::message_id>("message_id"));
}

const RecordSpec<SM::PrivateMessageEdited>& record_spec(Tag<SM::PrivateMessageEdited>) {
    return kind_spec<SM::PrivateMessageEdited>(
        required_field<&SM::PrivateMessageEdited::peer_id>("peer_id"),
        required_field<&SM::PrivateMessageEdited::message_id>("message_id"),
        required_field<&SM::PrivateMessageEdited::message>("message"));
}

const RecordSpec<SM::PrivateMessageDeleted>& record_spec(Tag<SM::PrivateMessageDeleted>) {
    return kind_spec<SM::PrivateMessageDeleted>(
        required_field<&SM::PrivateMessageDeleted::peer_id>("peer_id"),
        required_field<&SM::PrivateMessageDeleted::message_id>("message_id"));
}

const RecordSpec<SM::PinsUpdated>& record_spec(Tag<SM::PinsUpdated>) {
    return kind_spec<SM::PinsUpdated>(
        required_field<&SM::PinsUpdated::pins>("pins"));
}

const RecordSpec<SM::RoomActivity>& record_spec(Tag<SM::RoomActivity>) {
    return kind_spec<SM::RoomActivity>(
        required_field<&SM::RoomActivity::room_id>("room_id"));
}

const RecordSpec<SM::RoomInvited>& record_spec(Tag<SM::RoomInvited>) {
    // Keys may come in any order in an object, but a repeated one fails at its second appearance,
    // before its second value is read.
    return kind_spec<SM::RoomInvited>(
        required_field<&SM::RoomInvited::room_id>("room_id"),
        required_field<&SM::RoomInvited::name>("name"),
        required_field<&SM::RoomInvited::by>("by"));
}

const RecordSpec<SM::ContactRequest>& record_spec(Tag<SM::ContactRequest>) {
    return kind_spec<SM::ContactRequest>(
        required_field<&SM::ContactRequest::from>("from"));
}

const RecordSpec<SM::ContactAccepted>& record_spec(Tag<SM::ContactAccepted>) {
    return kind_spec<SM::ContactAccepted>(
        required_field<&SM::ContactAccepted::by>("by"));
}

const RecordSpec<SM::ContactPresence>& record_spec(Tag<SM::ContactPresence>) {
    // Leaving out online fails rather than meaning offline, unlike in MemberInfo, where it is
    // defaulted.
    return kind_spec<SM::ContactPresence>(
        required_field<&SM::ContactPresence::user_id>("user_id"),
        required_field<&SM::ContactPresence::online>("online"));
}

const RecordSpec<SM::ContactRemoved>& record_spec(Tag<SM::ContactRemoved>) {
    return kind_spec<SM::ContactRemoved>(
        required_field<&SM::ContactRemoved::by>("by"));
}

const RecordSpec<SM::CallIncoming>& record_spec(Tag<SM::CallIncoming>) {
    return kind_spec<SM::CallIncoming>(
        required_field<&SM::CallIncoming::call_id>("call_id"),
        required_field<&SM::CallIncoming::from>("from"));
}

const RecordSpec<SM::CallAccepted>& record_spec(Tag<SM::CallAccepted>) {
    return kind_spec<SM::CallAccepted>(
        required_field<&SM::CallAccepted::call_id>("call_id"));
}

const RecordSpec<SM::CallAnsweredElsewhere>& record_spec(Tag<SM::CallAnsweredElsewhere>) {
    return kind_spec<SM::CallAnsweredElsewhere>(
        required_field<&SM::CallAnsweredElsewhere::call_id>("call_id"));
}

const RecordSpec<SM::CallRejected>& record_spec(Tag<SM::CallRejected>) {
    return kind_spec<SM::CallRejected>(
        required_field<&SM::CallRejected::call_id>("call_id"));
}

const RecordSpec<SM::CallBusy>& record_spec(Tag<SM::CallBusy>) {
    return kind_spec<SM::CallBusy>(
        required_field<&SM::CallBusy::call_id>("call_id"));
}

const RecordSpec<SM::CallEnded>& record_spec(Tag<SM::CallEnded>) {
    return kind_spec<SM::CallEnded>(
        required_field<&SM::CallEnded::call_id>("call_id"),
        required_field<&SM::CallEnded::reason>("reason"));
}

const RecordSpec<SM::CallSignal>& record_spec(Tag<SM::CallSignal>) {
    // kind here is an ordinary field of the message, not the variant ServerMessage::kind that
    // read_kind fills. data must be present even if its type takes null.
    return kind_spec<SM::CallSignal>(
        required_field<&SM::CallSignal::call_id>("call_id"),
        required_field<&SM::CallSignal::kind>("kind"),
        required_field<&SM::CallSignal::data>("data"));
}

const RecordSpec<SM::CallLogged>& record_spec(Tag<SM::CallLogged>) {
    return kind_spec<SM::CallLogged>(
        required_field<&SM::CallLogged::entry>("entry"));
}

const RecordSpec<SM::Kicked>& record_spec(Tag<SM::Kicked>) {
    return kind_spec<SM::Kicked>(
        required_field<&SM::Kicked::reason>("reason"));
}

const RecordSpec<SM::YouWereMuted>& record_spec(Tag<SM::YouWereMuted>) {
    return kind_spec<SM::YouWereMuted>(
        required_field<&SM::YouWereMuted::by>("by"),
        required_field<&SM::YouWereMuted::muted>("muted"));
}

const RecordSpec<SM::UserPrivateMessage>& record_spec(Tag<SM::UserPrivateMessage>) {
    // id is defaulted, so an object without it still reads and the member keeps its initializer;
    // code using the id has to allow for that. In the array form it must be given, as message
    // stands third.
    return kind_spec<SM::UserPrivateMessage>(
        required_field<&SM::UserPrivateMessage::from>("from"),
        defaulted_field<&SM::UserPrivateMessage::id>("id"),
        required_field<&SM::UserPrivateMessage::message>("message"),
        optional_field<&SM::UserPrivateMessage::ts>("ts"),
        optional_field<&SM::UserPrivateMessage::reply_to>("reply_to"));
}

const RecordSpec<SM::UserPrivateFile>& record_spec(Tag<SM::UserPrivateFile>) {
    // Unlike in UserPrivateMessage, id is required. The array form needs four elements, up to
    // message; ts and reply_to may be left off the end.
    return kind_spec<SM::UserPrivateFile>(
        required_field<&SM::UserPrivateFile::from>("from"),
        required_field<&SM::UserPrivateFile::id>("id"),
        defaulted_field<&SM::UserPrivateFile::files>("files"),
        required_field<&SM::UserPrivateFile::message>("message"),
        optional_field<&SM::UserPrivateFile::ts>("ts"),
        optional_field<&SM::UserPrivateFile::reply_to>("reply_to"));
}

const RecordSpec<SM::PrivateReactionUpdate>& record_spec(Tag<SM::PrivateReactionUpdate>) {
    return kind_spec<SM::PrivateReactionUpdate>(
        required_field<&SM::PrivateReactionUpdate::peer_id>("peer_id"),
        required_field<&SM::PrivateReactionUpdate::message_id>("message_id"),
        required_field<&SM::PrivateReactionUpdate::reactions>("reactions"));
}

const RecordSpec<SM::PrivateHistory>& record_spec(Tag<SM::PrivateHistory>) {
    // can_send and has_more fall back to the initializers in server_message.hpp, so changing one
    // there changes the meaning of every message that leaves the key out.
    return kind_spec<SM::PrivateHistory>(
        required_field<&SM::PrivateHistory::peer_id>("peer_id"),
        required_field<&SM::PrivateHistory::messages>("messages"),
        defaulted_field<&SM::PrivateHistory::can_send>("can_send"),
        defaulted_field<&SM::PrivateHistory::has_more>("has_more"));
}

const RecordSpec<SM::UnreadPrivateNotifications>& record_spec(Tag<SM::UnreadPrivateNotifications>) {
    return kind_spec<SM::UnreadPrivateNotifications>(
        required_field<&SM::UnreadPrivateNotifications::unread>("unread"));
}

const RecordSpec<SM::RecentConversations>& record_spec(Tag<SM::RecentConversations>) {
    return kind_spec<SM::RecentConversations>(
        required_field<&SM::RecentConversations::conversations>("conversations"));
}

const RecordSpec<SM::PrivateMessageSent>& record_spec(Tag<SM::PrivateMessageSent>) {
    // Here files follows message, so three elements are enough in the array form, where
    // UserPrivateFile needs four. ts is defaulted and not optional: when absent it keeps its
    // initializer, where UserPrivateMessage and UserPrivateFile give none.
    return kind_spec<SM::PrivateMessageSent>(
        required_field<&SM::PrivateMessageSent::to>("to"),
        required_field<&SM::PrivateMessageSent::id>("id"),
        required_field<&SM::PrivateMessageSent::message>("message"),
        defaulted_field<&SM::PrivateMessageSent::files>("files"),
        defaulted_field<&SM::PrivateMessageSent::ts>("ts"),
        optional_field<&SM::PrivateMessageSent::reply_to>("reply_to"));
}

const RecordSpec<SM::RoomRead>& record_spec(Tag<SM::RoomRead>) {
    return kind_spec<SM::RoomRead>(
        required_field<&SM::RoomRead::room_id>("room_id"));
}

const RecordSpec<SM::PrivateRead>& record_spec(Tag<SM::PrivateRead>) {
    return kind_spec<SM::PrivateRead>(
        required_field<&SM::PrivateRead::peer_id>("peer_id"));
}

const RecordSpec<SM::RoomsChanged>& record_spec(Tag<SM::RoomsChanged>) {
    return kind_spec<SM::RoomsChanged>();
}

const RecordSpec<SM::RoomDeleted>& record_spec(Tag<SM::RoomDeleted>) {
    return kind_spec<SM::RoomDeleted>(
        required_field<&SM::RoomDeleted::room_id>("room_id"));
}

const RecordSpec<SM::RoomCleared>& record_spec(Tag<SM::RoomCleared>) {
    return kind_spec<SM::RoomCleared>(
        required_field<&SM::RoomCleared::room_id>("room_id"));
}

const RecordSpec<SM::RoomMembersChanged>& record_spec(Tag<SM::RoomMembersChanged>) {
    return kind_spec<SM::RoomMembersChanged>(
        required_field<&SM::RoomMembersChanged::room_id>("room_id"));
}

const RecordSpec<SM::ContactsChanged>& record_spec(Tag<SM::ContactsChanged>) {
    return kind_spec<SM::ContactsChanged>();
}

const RecordSpec<SM::UserProfileChanged>& record_spec(Tag<SM::UserProfileChanged>) {
    // Absent and null both leave name and photo_url empty, so the result cannot tell a key given
    // as null from one left out.
    return kind_spec<SM::UserProfileChanged>(
        required_field<&SM::UserProfileChanged::id>("id"),
        optional_field<&SM::UserProfileChanged::name>("name"),
        optional_field<&SM::UserProfileChanged::photo_url>("photo_url"));
}

const RecordSpec<SM::Typing>& record_spec(Tag<SM::Typing>) {
    // room_id stands last, so [from, name] is enough in the array form and reads the same as an
    // object without a room_id.
    return kind_spec<SM::Typing>(
        required_field<&SM::Typing::from>("from"),
        required_field<&SM::Typing::name>("name"),
        optional_field<&SM::Typing::room_id>("room_id"));
}

const RecordSpec<SM::ThemeChanged>& record_spec(Tag<SM::ThemeChanged>) {
    return kind_spec<SM::ThemeChanged>(
        required_field<&SM::ThemeChanged::theme>("theme"));
}

const RecordSpec<SM::AccountDeleted>& record_spec(Tag<SM::AccountDeleted>) {
    return kind_spec<SM::AccountDeleted>();
}

const RecordSpec<SM::TaskListPosted>& record_spec(Tag<SM::TaskListPosted>) {
    return kind_spec<SM::TaskListPosted>(
        required_field<&SM::TaskListPosted::room_id>("room_id"),
        required_field<&SM::TaskListPosted::entry>("entry"));
}

const RecordSpec<SM::TaskListChanged>& record_spec(Tag<SM::TaskListChanged>) {
    return kind_spec<SM::TaskListChanged>(
        required_field<&SM::TaskListChanged::room_id>("room_id"),
        required_field<&SM::TaskListChanged::list>("list"));
}

const RecordSpec<SM::TaskListDeleted>& record_spec(Tag<SM::TaskListDeleted>) {
    return kind_spec<SM::TaskListDeleted>(
        required_field<&SM::TaskListDeleted::room_id>("room_id"),
        required_field<&SM::TaskListDeleted::list_id>("list_id"));
}

const RecordSpec<SM::TaskCommentAdded>& record_spec(Tag<SM::TaskCommentAdded>) {
    return kind_spec<SM::TaskCommentAdded>(
        required_field<&SM::TaskCommentAdded::room_id>("room_id"),
        required_field<&SM::TaskCommentAdded::comment>("comment"));
}

const RecordSpec<SM::TaskCommentDeleted>& record_spec(Tag<SM::TaskCommentDeleted>) {
    return kind_spec<SM::TaskCommentDeleted>(
        required_field<&SM::TaskCommentDeleted::room_id>("room_id"),
        required_field<&SM::TaskCommentDeleted::item_id>("item_id"),
        required_field<&SM::TaskCommentDeleted::comment_id>("comment_id"));
}

const RecordSpec<SM::TaskNotice>& record_spec(Tag<SM::TaskNotice>) {
    return kind_spec<SM::TaskNotice>(
        required_field<&SM::TaskNotice::room_id>("room_id"),
        required_field<&SM::TaskNotice::body>("body"));
}

const RecordSpec<SM::SendRejected>& record_spec(Tag<SM::SendRejected>) {
    return kind_spec<SM::SendRejected>(
        required_field<&SM::SendRejected::reason>("reason"));
}

const RecordSpec<SM::Pong>& record_spec(Tag<SM::Pong>) {
    return kind_spec<SM::Pong>();
}

// Other takes any members and no array values.
const RecordSpec<SM::Other>& record_spec(Tag<SM::Other>) {
    // Built without kind_spec, so a type error says expected Other, without the prefix the other
    // kinds carry. The empty table makes read_value pass over each member, and of arrays it
    // accepts just an empty one.
    static const RecordSpec<SM::Other> spec{"Other", {}};
    return spec;
}

namespace {

template <std::size_t I>
bool read_kind(ReadContext& cx, const Value& rest, ServerMessage& out) {
    // The alternative's type selects the overload, and through it the record_spec, so an
    // alternative without one does not build.
    return read_value(cx, rest, out.kind.emplace<I>());
}

template <std::size_t... I>
constexpr auto make_readers(std::index_sequence<I...>) {
    return std::array{&read_kind<I>...};
}

// Slot n reads alternative n of ServerMessage::Kind. The table is sized from the variant, so
// adding or reordering alternatives moves the slots in step, but whoever computes the index must
// use the same order.
constexpr auto readers = make_readers(std::make_index_sequence<std::variant_size_v<ServerMessage::Kind>>{});

}  // namespace

// Control runs from the slot to read_kind and on to read_value, which fetches the table through
// record_spec and calls the setters of the fields given.
bool read_server_kind(std::size_t index, ReadContext& cx, const Value& rest, ServerMessage& out) {
    // An index equal to the number of alternatives or above throws std::out_of_range instead of
    // returning false, and leaves no error in cx.
    return readers.at(index)(cx, rest, out);
}

}  // namespace tarnwick::protocol
