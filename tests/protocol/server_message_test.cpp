// Reading server messages: the envelope (forms, tag, depth, trailing text,
// positions), the tag table, and the kinds whose presence rules stand out.
#include "protocol/server_message.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace tarnwick::protocol {
namespace {

using SM = ServerMessage;

const std::regex position_re(" at line [0-9]+ column [0-9]+$");

// server_tag gives an empty text for the index past the table, which is where an unrecognised
// message ends up. A frame that literally says Other therefore gets the same name as one with an
// unknown tag.
std::string kind_name(const SM& m) {
    std::string_view t = server_tag(m.kind.index());
    return t.empty() ? "Other" : std::string(t);
}

// kind: the kind read ("Other" included); empty when the frame fails with
// `error`. Envelope errors carry a position, field errors none.
struct Case {
    std::string frame;
    std::string kind;
    std::string error = "";
    bool positioned = false;
};

// An ASSERT leaves only the function it is in. Because the checks live here and not in the loop, a
// failing row ends its own check and the remaining rows still run.
void check(const Case& c) {
    Result<SM> r = read_server_message(c.frame);
    if (!c.kind.empty()) {
        ASSERT_TRUE(r.ok()) << c.frame << " -> " << r.error();
        EXPECT_EQ(kind_name(*r), c.kind) << c.frame;
        return;
    }
    ASSERT_FALSE(r.ok()) << c.frame;
    // Checked in both directions: an envelope error without a position fails, and so does a field
    // error with one. The position is then cut off, so the tables can list the bare text; exact
    // positions have a test of their own.
    EXPECT_EQ(std::regex_search(r.error(), position_re), c.positioned) << r.error();
    EXPECT_EQ(std::regex_replace(r.error(), position_re, ""), c.error) << c.frame;
}

// depth opening brackets followed by as many closing ones: nested(2) is [[]].
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The tag may stand anywhere in an object, is compared after escapes are decoded and must match in
// case. An unknown tag is no error, which lets newer messages through, but the rest of its frame
// must still be valid JSON. In array form the tag comes first and is not counted, so Pong followed
// by 1 has length 1. Unlike unknown keys in an object, surplus elements are refused even under an
// unknown tag.
TEST(ServerEnvelope, TagFormsAndFailures) {
    // The object around x counts as a level of its own: with nested(126) the depth is 127 and
    // reads, with nested(127) it is 128 and exceeds the limit. The limit applies although x is an
    // unknown key whose value is thrown away.
    const Case cases[] = {
        {R"({"type":"Pong"})", "Pong"},
        {R"({"type":"Pong","ts":123,"x":{"a":[1,2]}})", "Pong"},
        {R"({"room":1,"type":"RoomsChanged"})", "RoomsChanged"},
        {R"({"\u0074ype":"P\u006fng"})", "Pong"},
        {R"({"type":"SomethingNew","x":1})", "Other"},
        {R"({"type":"pong"})", "Other"},
        {R"({"type":""})", "Other"},
        {R"({"type":"Other"})", "Other"},
        {"{\"type\":\"Pong\"}\n", "Pong"},
        {R"(["Pong"])", "Pong"},
        {R"(["CallBusy","c-1"])", "CallBusy"},
        {R"(["SomethingNew"])", "Other"},
        {R"({"type":"Pong","x":)" + nested(126) + "}", "Pong"},
        {R"({"type":"SomethingNew","x":})", "", "syntax error while parsing value - unexpected '}'; expected '[', '{', or a literal", true},
        {R"({"type":"Pong","x":[1,2})", "", "syntax error while parsing array - unexpected '}'; expected ']'", true},
        {R"({"type":"Pong","x":)" + nested(127) + "}", "", "recursion limit exceeded", true},
        {"{}", "", "missing field `type`", true},
        {R"({"kind":"Pong"})", "", "missing field `type`", true},
        {R"({"Type":"Pong"})", "", "missing field `type`", true},
        {"[]", "", "missing field `type`", true},
        {R"({"type":"Pong","type":"Pong"})", "", "duplicate field `type`", true},
        {R"({"type":57})", "", "invalid type: integer `57`, expected variant identifier", true},
        {R"({"type":null})", "", "invalid type: null, expected variant identifier", true},
        {R"([1])", "", "invalid type: integer `1`, expected variant identifier", true},
        {R"("Pong")", "", "invalid type: string \"Pong\", expected internally tagged enum ServerMessage", true},
        {"5", "", "invalid type: integer `5`, expected internally tagged enum ServerMessage", true},
        {"true", "", "invalid type: boolean `true`, expected internally tagged enum ServerMessage", true},
        {"null", "", "invalid type: null, expected internally tagged enum ServerMessage", true},
        {R"({"type":"Pong"}x)", "", "trailing characters", true},
        {"\xEF\xBB\xBF{\"type\":\"Pong\"}", "", "expected value, found a byte-order mark", true},
        {R"(["Pong",1])", "", "invalid length 1, expected 0 elements in sequence"},
        {R"(["SomethingNew",{}])", "", "invalid length 1, expected 0 elements in sequence"},
        // The tag is checked as it is met, before the frame breaks off.
        {R"({"type":5,"x":)", "", "invalid type: integer `5`, expected variant identifier", true},
        {R"({"type":"UserChat","type":)", "", "duplicate field `type`", true},
        {R"({"type":"UserChat","id":)", "", "syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal", true},
    };
    for (const Case& c : cases) check(c);
}

TEST(ServerEnvelope, EnvelopeErrorsAreWhereReadingStopped) {
    Result<SM> r = read_server_message("{\n \"type\": 57\n}");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "invalid type: integer `57`, expected variant identifier at line 2 column 11");
    Result<SM> missing = read_server_message(R"({"a":1})");
    EXPECT_EQ(missing.error(), "missing field `type` at line 1 column 7");
}

// A position in this table is the index of the kind in the message variant, so the order matters
// as much as the names. A new kind has to be entered at the same place here, with its number of
// fields.
TEST(ServerEnvelope, EveryTagNamesItsKindAndItsFieldCount) {
    // The tag table in index order with each kind's number of fields.
    struct Row {
        std::string_view tag;
        int fields;
    };
    const Row table[] = {
        {"Connected", 1}, {"Users", 1}, {"UserJoined", 1}, {"UserLeft", 1}, {"RoomJoinSuccess", 2},
        {"RoomJoinError", 1}, {"RoomLeft", 0}, {"RoomHistory", 4}, {"UserChat", 4}, {"UserFile", 5},
        {"ReactionUpdate", 2}, {"MessageEdited", 2}, {"MessageDeleted", 1}, {"PrivateMessageEdited", 3},
        {"PrivateMessageDeleted", 2}, {"PinsUpdated", 1}, {"RoomActivity", 1}, {"RoomInvited", 3},
        {"ContactRequest", 1}, {"ContactAccepted", 1}, {"ContactPresence", 2}, {"ContactRemoved", 1},
        {"CallIncoming", 2}, {"CallAccepted", 1}, {"CallAnsweredElsewhere", 1}, {"CallRejected", 1},
        {"CallBusy", 1}, {"CallEnded", 2}, {"CallSignal", 3}, {"CallLogged", 1}, {"Kicked", 1},
        {"YouWereMuted", 2}, {"UserPrivateMessage", 5}, {"UserPrivateFile", 6}, {"PrivateReactionUpdate", 3},
        {"PrivateHistory", 4}, {"UnreadPrivateNotifications", 1}, {"RecentConversations", 1},
        {"PrivateMessageSent", 6}, {"RoomRead", 1}, {"PrivateRead", 1}, {"RoomsChanged", 0}, {"RoomDeleted", 1},
        {"RoomCleared", 1}, {"RoomMembersChanged", 1}, {"ContactsChanged", 0}, {"UserProfileChanged", 3},
        {"Typing", 3}, {"ThemeChanged", 1}, {"AccountDeleted", 0}, {"TaskListPosted", 2}, {"TaskListChanged", 2},
        {"TaskListDeleted", 2}, {"TaskCommentAdded", 2}, {"TaskCommentDeleted", 3}, {"TaskNotice", 2},
        {"SendRejected", 1}, {"Pong", 0},
    };
    // Ties the table to the real number of tags at compile time; a shorter table would let the
    // loop below read past its end.
    static_assert(std::size(table) == server_tag_count);
    for (std::size_t i = 0; i < server_tag_count; ++i) {
        const Row& row = table[i];
        EXPECT_EQ(server_tag(i), row.tag);
        EXPECT_EQ(server_kind_index(row.tag), i);
        // Copied into a string because a string_view cannot be joined to literals with + before
        // C++26.
        std::string tag(row.tag);
        // The two raw literals are just the opening bracket with a quote and the quote with the
        // closing bracket, so this sends the tag as the only element. That is a complete message
        // for a kind without fields and too short for the others.
        Result<SM> bare = read_server_message(R"([")" + tag + R"("])");
        if (row.fields == 0) {
            ASSERT_TRUE(bare.ok()) << tag;
            EXPECT_EQ(bare->kind.index(), i);
            continue;
        }
        // Too short: names the kind with its field count.
        ASSERT_FALSE(bare.ok()) << tag;
        std::string count = std::to_string(row.fields) + (row.fields == 1 ? " element" : " elements");
        // Only the end is compared because the length in front differs between kinds: it is 0 when
        // the first field is required and larger when optional or defaulted fields come before the
        // first required one.
        EXPECT_TRUE(bare.error().ends_with(", expected struct variant ServerMessage::" + tag + " with " + count))
            << bare.error();
        // An object without fields: a missing-field error, never Other.
        Result<SM> empty = read_server_message(R"({"type":")" + tag + R"("})");
        // For this to hold, each kind with fields needs at least one required field. A known tag
        // with a bad body must surface as an error; turning it into Other would hide it.
        ASSERT_FALSE(empty.ok()) << tag;
        EXPECT_TRUE(empty.error().starts_with("missing field `")) << empty.error();
    }
    // Other has the index just past the table, and asking for the tag at that index gives an empty
    // text. kind_name relies on this pair.
    EXPECT_EQ(server_kind_index("Other"), server_tag_count);
    EXPECT_EQ(server_tag(server_tag_count), "");
}

// Once the tag is known, its fields follow the same rules as any record. ts is no field of
// UserChat, so even an object there is skipped. RoomHistory accepts a null room_id but not a null
// has_more. The reported length is again the index of the first required field without an element:
// a bare RoomHistory passes over one field and stops at index 1, and UserFile with two elements
// passes over files and stops at index 3.
TEST(ServerKinds, RoomChat) {
    // A chat entry with its required fields only, so the history rows add just what they are
    // about.
    const std::string line = R"({"sender_id":"db-1","sender_name":"Ann","message":"hi"})";
    // The errors listed with no position come from the fields, not from the envelope. Nested
    // records report in their own words: the missing excerpt belongs to reply_to and the missing
    // sender_name to the second history entry.
    const Case cases[] = {
        {R"({"type":"UserChat","id":"db-1","message_id":"m1","message":"hi","reply_to":null})", "UserChat"},
        {R"({"type":"UserChat","id":"db-1","message":"hi"})", "", "missing field `message_id`"},
        {R"({"type":"UserChat","id":"db-1","message_id":5,"message":"hi"})", "", "invalid type: integer `5`, expected a string"},
        {R"({"type":"UserChat","id":"db-1"})", "", "missing field `message_id`"},
        {R"({"type":"UserChat","id":"a","message_id":"m","message":"x","message":"x"})", "", "duplicate field `message`"},
        {R"({"type":"UserChat","id":"a","message_id":"m","message":"x","ts":{"a":[null]}})", "UserChat"},
        {R"({"type":"UserChat","id":"a","message_id":"m","message":"x","reply_to":{"id":"r","sender_name":"s"}})", "", "missing field `excerpt`"},
        {R"({"type":"UserFile","id":"a","message_id":"m","message":""})", "UserFile"},
        {R"({"type":"UserFile","id":"a","message_id":"m","message":"","files":null})", "", "invalid type: null, expected a sequence"},
        {R"({"type":"RoomHistory","messages":[]})", "RoomHistory"},
        {R"({"type":"RoomHistory","messages":[],"room_id":null})", "RoomHistory"},
        {R"({"type":"RoomHistory","messages":[],"has_more":null})", "", "invalid type: null, expected a boolean"},
        {R"({"type":"RoomHistory","messages":[],"room_id":2147483648})", "", "invalid value: integer `2147483648`, expected i32"},
        {R"({"type":"RoomHistory","room_id":1,"has_more":true,"last_read":"t"})", "", "missing field `messages`"},
        {R"({"type":"RoomHistory","messages":[)" + line + R"(,{"sender_id":"a"}]})", "", "missing field `sender_name`"},
        {R"({"type":"PinsUpdated","pins":[]})", "PinsUpdated"},
        {R"({"type":"PinsUpdated","pins":null})", "", "invalid type: null, expected a sequence"},
        {R"({"type":"ReactionUpdate","message_id":"m","reactions":[{"emoji":"x","user_ids":null}]})", "", "invalid type: null, expected a sequence"},
        {R"(["UserChat","db-1","m1","hi"])", "UserChat"},
        {R"(["UserChat","db-1","m1"])", "", "invalid length 2, expected struct variant ServerMessage::UserChat with 4 elements"},
        {R"(["RoomHistory"])", "", "invalid length 1, expected struct variant ServerMessage::RoomHistory with 4 elements"},
        {R"(["UserFile","a","b"])", "", "invalid length 3, expected struct variant ServerMessage::UserFile with 5 elements"},
        {R"(["MessageDeleted","m","x"])", "", "invalid length 2, expected 1 element in sequence"},
        {R"(["MessageEdited","m","x","y"])", "", "invalid length 3, expected 2 elements in sequence"},
    };
    for (const Case& c : cases) check(c);

    Result<SM> h = read_server_message(R"({"type":"RoomHistory","messages":[)" + line + "]}");
    ASSERT_TRUE(h.ok());
    const auto* history = h->get<SM::RoomHistory>();
    // get gives a pointer that is null when the message is of another kind, so it is checked
    // before use.
    ASSERT_NE(history, nullptr);
    // room_id and last_read are optional and must be empty here, while has_more is a plain flag
    // that defaults to false.
    EXPECT_FALSE(history->room_id);
    EXPECT_FALSE(history->has_more);
    EXPECT_FALSE(history->last_read);
    ASSERT_EQ(history->messages.size(), 1u);
    EXPECT_EQ(history->messages[0].sender_name, "Ann");

    // Array forms can be nested: the file inside the files list is itself an array, filled by
    // position, so its third element is the mime type.
    Result<SM> f = read_server_message(R"(["UserFile","db-2","m2",[[1,"a.png","image/png",3]],"cap"])");
    ASSERT_TRUE(f.ok()) << f.error();
    EXPECT_EQ(f->get<SM::UserFile>()->files.at(0).mime, "image/png");
    EXPECT_EQ(f->get<SM::UserFile>()->message, "cap");
}

// name and photo_url may be null or left off the end of an array. A null name still counts as
// given, so a second name is a duplicate. Numbers and flags are not converted from text: "3" is no
// room_id and "true" no flag. Connected shows the difference between the forms: extra keys in an
// object are ignored, while an extra element in an array is an error.
TEST(ServerKinds, PresenceAndRooms) {
    const Case cases[] = {
        {R"({"type":"UserProfileChanged","id":"db-1","name":null,"photo_url":null})", "UserProfileChanged"},
        {R"(["UserProfileChanged","db-1"])", "UserProfileChanged"},
        {R"({"type":"UserProfileChanged","id":"db-1","name":null,"name":"B"})", "", "duplicate field `name`"},
        {R"(["Typing","db-1","Ann"])", "Typing"},
        {R"(["Typing","db-1"])", "", "invalid length 1, expected struct variant ServerMessage::Typing with 3 elements"},
        {R"({"type":"Typing","room_id":3})", "", "missing field `from`"},
        {R"({"type":"RoomJoinSuccess","room_id":3})", "", "missing field `is_private`"},
        {R"({"type":"RoomActivity","room_id":-2147483649})", "", "invalid value: integer `-2147483649`, expected i32"},
        {R"({"type":"RoomRead","room_id":1.5})", "", "invalid type: floating point `1.5`, expected i32"},
        {R"({"type":"RoomDeleted","room_id":"3"})", "", "invalid type: string \"3\", expected i32"},
        {R"({"type":"RoomCleared","room_id":null})", "", "invalid type: null, expected i32"},
        {R"({"type":"YouWereMuted","by":"Ann","muted":"true"})", "", "invalid type: string \"true\", expected a boolean"},
        {R"({"type":"Users","users":[]})", "Users"},
        {R"({"type":"Users","users":null})", "", "invalid type: null, expected a sequence"},
        {R"({"type":"Users","users":[{"id":"db-1","name":"A"},{"id":"db-2"}]})", "", "missing field `name`"},
        {R"({"type":"Kicked","reason":""})", "Kicked"},
        {R"({"type":"Connected","your_id":"db-7","room_id":3,"x":null})", "Connected"},
        {R"(["Connected","db-7","db-8"])", "", "invalid length 2, expected 1 element in sequence"},
    };
    for (const Case& c : cases) check(c);

    Result<SM> t = read_server_message(R"({"type":"Typing","from":"db-1","name":"Ann","room_id":null})");
    ASSERT_TRUE(t.ok());
    // A null room_id must end up empty, not as room 0, so the whole struct is compared.
    EXPECT_EQ(*t->get<SM::Typing>(), (SM::Typing{"db-1", "Ann", std::nullopt}));
    Result<SM> j = read_server_message(R"({"type":"UserJoined","user":{"id":"db-3","name":"Cy","current_room_id":4}})");
    ASSERT_TRUE(j.ok()) << j.error();
    // Shows that fields of the nested user reach the message, including current_room_id.
    EXPECT_EQ(j->get<SM::UserJoined>()->user.current_room_id, 4);
}

// Fields of the same name differ between kinds. id is required in UserPrivateFile but defaulted in
// UserPrivateMessage, and a null ts is refused by PrivateMessageSent but accepted by
// UserPrivateMessage. created_at is unknown to PrivateRead, so its odd value does no harm. The
// array row has three elements, the last an empty files list, and lacks the required message at
// index 3.
TEST(ServerKinds, PrivateConversations) {
    const Case cases[] = {
        {R"({"type":"UserPrivateFile","from":"db-1","message":"x"})", "", "missing field `id`"},
        {R"({"type":"PrivateHistory","peer_id":"db-1","messages":[],"can_send":null})", "", "invalid type: null, expected a boolean"},
        {R"({"type":"PrivateMessageSent","to":"db-1","id":"d-1","message":"x","ts":null})", "", "invalid type: null, expected a string"},
        {R"({"type":"UserPrivateFile","from":"db-1","id":"d","message":"x","files":null})", "", "invalid type: null, expected a sequence"},
        {R"({"type":"PrivateMessageSent","to":"db-1","id":"d-1","message":"x","files":null})", "", "invalid type: null, expected a sequence"},
        {R"({"type":"PrivateReactionUpdate","peer_id":"db-1","message_id":"d"})", "", "missing field `reactions`"},
        {R"({"type":"PrivateReactionUpdate","peer_id":"db-1","message_id":"d","reactions":[]})", "PrivateReactionUpdate"},
        {R"({"type":"PrivateRead","peer_id":5})", "", "invalid type: integer `5`, expected a string"},
        {R"({"type":"PrivateRead","peer_id":"db-1","created_at":{"x":[]}})", "PrivateRead"},
        {R"({"type":"PrivateMessageEdited","peer_id":"p","message_id":"m","message_id":"m","message":"x"})", "", "duplicate field `message_id`"},
        {R"(["UserPrivateFile","db-1","d",[]])", "", "invalid length 3, expected struct variant ServerMessage::UserPrivateFile with 6 elements"},
        {R"({"type":"UnreadPrivateNotifications","unread":[{"sender_id":"db-2"}]})", "", "missing field `sender_name`"},
    };
    for (const Case& c : cases) check(c);

    Result<SM> m = read_server_message(R"({"type":"UserPrivateMessage","from":"db-1","message":"hi","ts":null})");
    ASSERT_TRUE(m.ok());
    // The frame has no id, which reads as an empty string; code that looks up messages by id must
    // expect that here. The null ts and the absent last field both give no value.
    EXPECT_EQ(*m->get<SM::UserPrivateMessage>(), (SM::UserPrivateMessage{"db-1", "", "hi", std::nullopt, std::nullopt}));

    // can_send is the flag that defaults to true, so a history that does not mention it leaves the
    // conversation open. The frames leave it out in both forms, because the object and the array
    // reach the default in different ways.
    for (std::string frame : {R"({"type":"PrivateHistory","peer_id":"db-1","messages":[]})",
                              R"(["PrivateHistory","db-1",[]])"}) {
        Result<SM> h = read_server_message(frame);
        ASSERT_TRUE(h.ok()) << frame;
        EXPECT_TRUE(h->get<SM::PrivateHistory>()->can_send);
        EXPECT_FALSE(h->get<SM::PrivateHistory>()->has_more);
    }
    // A given false has to override that default, otherwise a locked conversation would look
    // writable.
    Result<SM> locked = read_server_message(R"({"type":"PrivateHistory","peer_id":"db-1","messages":[],"can_send":false})");
    EXPECT_FALSE(locked->get<SM::PrivateHistory>()->can_send);

    Result<SM> sent = read_server_message(R"({"type":"PrivateMessageSent","to":"db-1","id":"d-1","message":"x"})");
    ASSERT_TRUE(sent.ok());
    // Here a missing ts is an empty string and not an empty optional, in line with this kind's
    // refusal of null above.
    EXPECT_EQ(sent->get<SM::PrivateMessageSent>()->ts, "");
    EXPECT_TRUE(sent->get<SM::PrivateMessageSent>()->files.empty());
}

// by and user_id are i32 in the contact messages, so the text "12" is refused, not converted. The
// reason of CallEnded is any text, and other reads like hangup. The nested contact and the nested
// log entry are full records of their own: a missing username or message fails the whole frame.
TEST(ServerKinds, ContactsAndCalls) {
    const Case cases[] = {
        {R"({"type":"ContactRemoved","by":"12"})", "", "invalid type: string \"12\", expected i32"},
        {R"({"type":"ContactRemoved","by":null})", "", "invalid type: null, expected i32"},
        {R"({"type":"ContactRemoved"})", "", "missing field `by`"},
        {R"({"type":"ContactPresence","user_id":7,"online":true,"since":"x"})", "ContactPresence"},
        {R"({"type":"ContactPresence","user_id":2147483648,"online":true})", "", "invalid value: integer `2147483648`, expected i32"},
        {R"({"type":"ContactPresence","user_id":7,"online":1})", "", "invalid type: integer `1`, expected a boolean"},
        {R"({"type":"CallEnded","call_id":"c-1"})", "", "missing field `reason`"},
        {R"({"type":"CallEnded","call_id":"c-1","reason":"other"})", "CallEnded"},
        {R"({"type":"CallSignal","call_id":"c-1","kind":"ice"})", "", "missing field `data`"},
        {R"({"type":"CallBusy","call_id":"c-1","call_id":"c-2"})", "", "duplicate field `call_id`"},
        {R"(["CallEnded","c-1","hangup"])", "CallEnded"},
        {R"(["CallEnded","c-1"])", "", "invalid length 1, expected struct variant ServerMessage::CallEnded with 2 elements"},
        {R"(["CallBusy","c-1","x"])", "", "invalid length 2, expected 1 element in sequence"},
        {R"({"type":"ContactRequest","from":{"id":4,"name":"D"}})", "", "missing field `username`"},
        {R"({"type":"CallLogged","entry":{"id":"1","ts":"t","sender_id":"a","recipient_id":"b","sender_name":"c"}})", "", "missing field `message`"},
    };
    for (const Case& c : cases) check(c);

    // data may hold any JSON, null included, but it must be there. A given null is therefore
    // stored as a JSON null, whereas the table above shows that leaving the key out is a missing
    // field.
    Result<SM> null_data = read_server_message(R"({"type":"CallSignal","call_id":"c-1","kind":"ice","data":null})");
    ASSERT_TRUE(null_data.ok());
    EXPECT_TRUE(null_data->get<SM::CallSignal>()->data.is_null());

    // The type inside data belongs to the payload: it must neither replace the envelope's tag nor
    // count as a duplicate of it. The comparison is by JSON value, so nested numbers, negative and
    // fractional ones included, have to survive unchanged.
    Result<SM> offer = read_server_message(
        R"({"type":"CallSignal","call_id":"c-1","kind":"offer","data":{"type":"offer","sdp":"v=0","n":[1,-2,0.5]}})");
    ASSERT_TRUE(offer.ok());
    EXPECT_EQ(offer->get<SM::CallSignal>()->data,
              nlohmann::json::parse(R"({"type":"offer","sdp":"v=0","n":[1,-2,0.5]})"));

    // The two from fields look alike but are different records: a caller has a text id such as
    // db-4 and needs no username, while a contact request has a numeric id and requires one.
    Result<SM> incoming = read_server_message(R"({"type":"CallIncoming","call_id":"c-9","from":{"id":"db-4","name":"Dee"}})");
    ASSERT_TRUE(incoming.ok()) << incoming.error();
    EXPECT_EQ(incoming->get<SM::CallIncoming>()->from.name, "Dee");
    Result<SM> request = read_server_message(R"({"type":"ContactRequest","from":{"id":4,"username":"dee","name":"Dee"}})");
    ASSERT_TRUE(request.ok()) << request.error();
    EXPECT_EQ(request->get<SM::ContactRequest>()->from.id, 4);
}

// room_id, list_id and item_id are i32 and required, so null, text and 2147483648 are all refused.
// In TaskCommentAdded the comment is valid by itself, yet the message still fails for want of its
// own room_id. ts is not a field of TaskNotice and is skipped whatever it holds.
TEST(ServerKinds, TaskLists) {
    const Case cases[] = {
        {R"({"type":"TaskListDeleted","room_id":3,"list_id":9})", "TaskListDeleted"},
        {R"({"type":"TaskListDeleted","room_id":3})", "", "missing field `list_id`"},
        {R"({"type":"TaskListDeleted","room_id":3,"list_id":null})", "", "invalid type: null, expected i32"},
        {R"({"type":"TaskListDeleted","room_id":3,"list_id":"9"})", "", "invalid type: string \"9\", expected i32"},
        {R"({"type":"TaskCommentDeleted","room_id":3})", "", "missing field `item_id`"},
        {R"({"type":"TaskCommentAdded","comment":{"id":1,"item_id":2,"kind":"comment"}})", "", "missing field `room_id`"},
        {R"({"type":"TaskNotice","room_id":2147483648,"body":"b"})", "", "invalid value: integer `2147483648`, expected i32"},
        {R"({"type":"TaskNotice","room_id":1,"body":5})", "", "invalid type: integer `5`, expected a string"},
        {R"({"type":"TaskNotice","room_id":1,"body":"b","ts":[{}]})", "TaskNotice"},
        {R"({"type":"TaskNotice","room_id":1,"room_id":1,"body":"b"})", "", "duplicate field `room_id`"},
        {R"(["TaskCommentDeleted",1,2,3])", "TaskCommentDeleted"},
        {R"(["TaskCommentDeleted",1,2])", "", "invalid length 2, expected struct variant ServerMessage::TaskCommentDeleted with 3 elements"},
        {R"(["TaskListPosted"])", "", "invalid length 0, expected struct variant ServerMessage::TaskListPosted with 2 elements"},
        {R"({"type":"TaskListChanged","room_id":1,"list":{"id":2,"room_id":1}})", "", "missing field `title`"},
    };
    for (const Case& c : cases) check(c);

    // The entry is an ordinary chat entry with an empty message; task_list_id is what links it to
    // its list.
    Result<SM> posted = read_server_message(
        R"({"type":"TaskListPosted","room_id":5,"entry":{"id":"m","sender_id":"db-1","sender_name":"A","message":"","msg_type":"tasks","task_list_id":8}})");
    ASSERT_TRUE(posted.ok()) << posted.error();
    EXPECT_EQ(posted->get<SM::TaskListPosted>()->entry.task_list_id, 8);
    // Goes two records deep, message to list to item, and checks that the item's text arrives.
    Result<SM> changed = read_server_message(
        R"({"type":"TaskListChanged","room_id":1,"list":{"id":2,"room_id":1,"title":"T","items":[{"id":3,"list_id":2,"text":"x","status":"open"}]}})");
    ASSERT_TRUE(changed.ok()) << changed.error();
    EXPECT_EQ(changed->get<SM::TaskListChanged>()->list.items.at(0).text, "x");
}

}  // namespace
}  // namespace tarnwick::protocol
