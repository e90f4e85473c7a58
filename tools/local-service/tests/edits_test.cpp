// Edits, deletions and reactions on the live connection, in rooms and in
// private conversations: who may make them, who hears of them, and what the
// histories show afterwards.
#include "fixture.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

using fixture::json;
using fixture::ServiceTest;
using test_client::Ws;

namespace {

// Ping and its answer serve as a fence: the tests rely on the service answering a connection's
// frames in order, so whatever was queued for that connection before the ping is read ahead of the
// pong.
const json ping{{"type", "Ping"}};
const json pong{{"type", "Pong"}};

class EditsTest : public ServiceTest {
protected:
    // A joined connection that has entered the room, its history and the
    // room's present users read.
    std::unique_ptr<Ws> in_room(const std::string& username, int room) {
        // Both frames of the join are consumed here so that later reads start after them. A later
        // join can still send news to a connection returned earlier, which is why the tests call
        // settle once everyone has entered.
        auto ws = joined(username);
        ws->send({{"type", "JoinRoom"}, {"room_id", room}, {"password", nullptr}});
        EXPECT_TRUE(ws->next_of("RoomHistory"));
        EXPECT_TRUE(ws->next_of("Users"));
        return ws;
    }

    // Signs the user in through the service itself and builds the Authorization value for REST
    // calls, which carry no live connection to identify the caller.
    std::string bearer(const std::string& username) { return "Bearer " + svc->sign_in(username); }
};

// Reads past whatever the connection was sent so far (presence news and such).
void settle(Ws& ws) {
    // The ping has to go out after the last action whose news should be skipped; next_of then
    // discards everything ahead of the pong, so the following next() sees fresh frames.
    ws.send(ping);
    EXPECT_TRUE(ws.next_of("Pong"));
}

// The connection was sent nothing since it last settled: its ping is answered first.
void expect_nothing_pending(Ws& ws, const char* who) {
    SCOPED_TRACE(who);
    ws.send(ping);
    // next() takes exactly the following frame, unlike next_of, so a stray message turns up here
    // in place of the pong and is printed by the failure. The connection must have been settled
    // beforehand, or old news would count as a leak.
    EXPECT_EQ(ws.next(), pong);
}

// A change the service must refuse: at most the given answer comes back to
// its sender, and nobody else hears anything.
struct RefusedCase {
    const char* what;
    // Not owned: the test's unique_ptr keeps the connection alive for as long as the cases are
    // used.
    Ws* from;
    json frame;
    // nullopt means the service must stay silent, so the pong is the first thing the sender hears.
    std::optional<json> answer;
};

// Taking the array by reference lets N be deduced from the case table, so a new case needs no
// count to be updated. Each connection in `all` must be settled before the call.
template <std::size_t N>
void expect_dropped(const RefusedCase (&cases)[N], const std::vector<Ws*>& all) {
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.from->send(c.frame);
        // The ping follows at once, so silence is proved by the pong arriving first and not by
        // waiting for a timeout. With an expected answer the order is answer, then pong; a second
        // answer would take the pong's place.
        c.from->send(ping);
        if (c.answer) {
            EXPECT_EQ(c.from->next(), *c.answer);
        }
        EXPECT_EQ(c.from->next(), pong);
    }
    // One check after the loop is enough, because a frame leaked by any case stays queued ahead of
    // this pong. It names no case, so a failure here means trying the cases one at a time.
    for (auto* ws : all) expect_nothing_pending(*ws, "after every case");
}

// JSON arrays compare in order, so user_ids must be listed in the order in which the users
// reacted, not sorted: Brook and then Ada gives db-2, db-1.
json reaction(const std::string& emoji, std::vector<std::string> user_ids) {
    return json{{"emoji", emoji}, {"user_ids", user_ids}};
}

// The pointer leads into the model's own list, so use it only inside the with_model callback that
// supplied the model. The room must exist, since its pointer is dereferenced unchecked; an unknown
// line gives nullptr.
const local_service::RoomLine* line_of(local_service::Model& m, int room, const std::string& id) {
    for (auto& l : m.room(room)->lines)
        if (l.id == id) return &l;
    return nullptr;
}

// --- rooms -------------------------------------------------------------------

TEST_F(EditsTest, EditBySenderReachesEveryoneInTheRoomTrimmed) {
    auto ada = in_room("ada", 1);
    auto brook = in_room("brook", 1);
    auto brook_in_core = in_room("brook", 2);  // the same user in another room hears nothing
    auto nowhere = joined("cyrus");
    // Settling waits until the last connection is up, because each arrival may send news to those
    // already there, and the exact next() reads below would trip over it.
    for (auto* ws : {ada.get(), brook.get(), brook_in_core.get(), nowhere.get()}) settle(*ws);

    // Blanks and line breaks are trimmed at both ends while the inner spaces stay: "  Hi again,
    // Ada \n" becomes "Hi again, Ada".
    brook->send({{"type", "EditMessage"}, {"message_id", "m-b"}, {"message", "  Hi again, Ada \n"}});
    json edited{{"type", "MessageEdited"}, {"message_id", "m-b"}, {"message", "Hi again, Ada"}};
    EXPECT_EQ(ada->next(), edited);
    // The sender gets the same frame as the others and no separate confirmation, so a client can
    // apply its own edit from the broadcast.
    EXPECT_EQ(brook->next(), edited);
    expect_nothing_pending(*brook_in_core, "in another room");
    expect_nothing_pending(*nowhere, "in no room");
    // The frames alone would not show that the trimmed text was also stored. The ASSERT leaves
    // just this lambda, which suffices because nothing follows it in the test.
    svc->with_model([](local_service::Model& m) {
        auto* line = line_of(m, 1, "m-b");
        ASSERT_TRUE(line);
        EXPECT_EQ(line->message, "Hi again, Ada");
        EXPECT_TRUE(line->edited);
    });
}

TEST_F(EditsTest, RoomChangesThatAreNotAllowedOrDoNotReadAreDropped) {
    auto ada = in_room("ada", 1);      // the owner, sender of m-a
    auto brook = in_room("brook", 1);  // sender of m-b
    auto cyrus = in_room("cyrus", 1);
    auto brook_in_core = in_room("brook", 2);  // m-b is not a line of this room
    auto nowhere = joined("cyrus");
    std::vector<Ws*> all{ada.get(), brook.get(), cyrus.get(), brook_in_core.get(), nowhere.get()};
    for (auto* ws : all) settle(*ws);

    // The builders take json and not strings so that the cases can send wrongly typed fields: the
    // number 7 or null as an id, a list as the text.
    auto edit = [](json id, json text) { return json{{"type", "EditMessage"}, {"message_id", id}, {"message", text}}; };
    auto del = [](json id) { return json{{"type", "DeleteMessage"}, {"message_id", id}}; };
    auto react = [](json id, json emoji) { return json{{"type", "Reaction"}, {"message_id", id}, {"emoji", emoji}}; };
    // Being outside a room is the one refusal here that gets an answer. A sender who is in a room,
    // even the wrong one, is dropped in silence.
    const json not_in_room{{"type", "SendRejected"}, {"reason", "not_in_room"}};
    using Case = RefusedCase;
    // Editing belongs to the line's sender alone, so even the owner fails on m-b, whereas deleting
    // is open to the sender and the owner. That is why Ada appears here with an edit of Brook's
    // line but with no well-formed delete of it; the next test shows that delete succeeding.
    const Case cases[] = {
        {"edit of another's line", brook.get(), edit("m-a", "mine now"), std::nullopt},
        {"owner edits another's line", ada.get(), edit("m-b", "owner's words"), std::nullopt},
        {"edit to blanks", brook.get(), edit("m-b", " \t "), std::nullopt},
        {"edit of an unknown line", brook.get(), edit("m-zz", "x"), std::nullopt},
        {"edit of a line in another room", brook_in_core.get(), edit("m-b", "x"), std::nullopt},
        {"edit with a numeric id", brook.get(), edit(7, "x"), std::nullopt},
        {"edit with a text that is a list", brook.get(), edit("m-b", json::array({"x"})), std::nullopt},
        {"edit outside a room", nowhere.get(), edit("m-a", "x"), not_in_room},
        {"delete by neither sender nor owner", cyrus.get(), del("m-a"), std::nullopt},
        {"delete of the owner's line by a member", brook.get(), del("m-a"), std::nullopt},
        {"delete of a line in another room", brook_in_core.get(), del("m-b"), std::nullopt},
        {"delete with a null id", ada.get(), del(nullptr), std::nullopt},
        {"delete outside a room", nowhere.get(), del("m-a"), not_in_room},
        {"reaction to an unknown line", ada.get(), react("m-zz", "👍"), std::nullopt},
        {"reaction to a line in another room", brook_in_core.get(), react("m-a", "👍"), std::nullopt},
        {"reaction with no emoji", ada.get(), react("m-a", ""), std::nullopt},
        {"reaction with a numeric emoji", ada.get(), react("m-a", 5), std::nullopt},
        {"reaction outside a room", nowhere.get(), react("m-a", "👍"), not_in_room},
    };
    expect_dropped(cases, all);
    // Silence on the wire could still hide a change, so the stored lines are compared with their
    // seeded texts and flags. The reactions map must be empty altogether: a refused reaction may
    // not even leave an empty entry under m-a or m-zz.
    svc->with_model([](local_service::Model& m) {
        auto& lines = m.room(1)->lines;
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].message, "Hello all");
        EXPECT_EQ(lines[1].message, "Hi Ada");
        EXPECT_FALSE(lines[0].edited || lines[1].edited);
        EXPECT_TRUE(m.reactions.empty());
    });
}

TEST_F(EditsTest, DeleteBySenderOrOwnerReachesTheRoomAndForgetsTheLine) {
    // The file is put straight into the model to spare an upload. Its uploader is 2, Brook,
    // because he is the one who attaches it below and a message carries only its sender's own
    // files.
    svc->with_model([](local_service::Model& m) {
        local_service::StoredFile f;
        f.id = 500;
        f.filename = "plan.txt";
        f.mime = "text/plain";
        f.bytes = "step one";
        f.uploader = 2;
        f.room_id = 1;
        m.files.push_back(f);
    });
    auto ada = in_room("ada", 1);
    auto brook = in_room("brook", 1);
    settle(*ada);
    // One round for each right to delete, both on a line Brook posted. Both rounds attach file
    // 500, so the second relies on the first deletion having left the stored file in place and
    // removed just its link to the message.
    struct Case { const char* what; Ws* deleter; };
    const Case cases[] = {{"the sender", brook.get()}, {"the room's owner", ada.get()}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Brook's line carries a file, a reaction and a pin: all must go with it.
        brook->send({{"type", "FileMessage"}, {"file_ids", {500}}, {"message", "the plan"}, {"reply_to", nullptr}});
        auto posted = ada->next_of("UserFile");
        ASSERT_TRUE(posted);
        // The FileMessage frame names no id, so the test learns the one the service gave the line
        // from the broadcast.
        std::string id = posted->at("message_id");
        ada->send({{"type", "Reaction"}, {"message_id", id}, {"emoji", "👀"}});
        // Reaction and deletion can come from different connections, which have no order between
        // them. Waiting for the update makes sure the reaction is in place before Brook deletes;
        // otherwise the check that it was forgotten might prove nothing.
        ASSERT_TRUE(brook->next_of("ReactionUpdate"));
        svc->with_model([&](local_service::Model& m) { m.room(1)->pins.push_back(id); });

        c.deleter->send({{"type", "DeleteMessage"}, {"message_id", id}});
        json deleted{{"type", "MessageDeleted"}, {"message_id", id}};
        // next_of is needed here since Ada still has the update for her own reaction unread. If no
        // deletion arrives, the empty result compares unequal and the check fails.
        EXPECT_EQ(ada->next_of("MessageDeleted"), deleted);
        EXPECT_EQ(brook->next_of("MessageDeleted"), deleted);
        svc->with_model([&](local_service::Model& m) {
            EXPECT_FALSE(line_of(m, 1, id));
            EXPECT_EQ(m.room(1)->lines.size(), 2u);  // the seeded lines stay
            EXPECT_FALSE(m.message_files.count(id));
            EXPECT_FALSE(m.reactions.count(id));
            // The pin added above is the only one expected in the room, so the list must be empty
            // again. A leftover id would point to a line that no longer exists.
            EXPECT_TRUE(m.room(1)->pins.empty());
        });
    }
}

TEST_F(EditsTest, ReactionTogglesTheUsersIdAndTheRoomHearsTheWholeSet) {
    auto ada = in_room("ada", 1);
    auto brook = in_room("brook", 1);
    settle(*ada);
    settle(*brook);
    // `after` is the complete set of reactions on m-a once the step is done, not the difference
    // the step made.
    struct Step { Ws* who; const char* emoji; json after; };
    // Each step builds on the one before. Ada and Brook both give 👍 (db-1, db-2), Brook adds 🎉,
    // then Ada's second 👍 takes hers back and leaves db-2. When Brook withdraws his too, the 👍
    // entry disappears instead of staying with no users, and his last toggle leaves an empty
    // array. Reordering the steps means working out every later set again.
    const Step steps[] = {
        {ada.get(), "👍", {reaction("👍", {"db-1"})}},
        {brook.get(), "👍", {reaction("👍", {"db-1", "db-2"})}},
        {brook.get(), "🎉", {reaction("👍", {"db-1", "db-2"}), reaction("🎉", {"db-2"})}},
        {ada.get(), "👍", {reaction("👍", {"db-2"}), reaction("🎉", {"db-2"})}},
        {brook.get(), "👍", {reaction("🎉", {"db-2"})}},
        {brook.get(), "🎉", json::array()},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE("step " + std::to_string(i + 1));
        steps[i].who->send({{"type", "Reaction"}, {"message_id", "m-a"}, {"emoji", steps[i].emoji}});
        json update{{"type", "ReactionUpdate"}, {"message_id", "m-a"}, {"reactions", steps[i].after}};
        // Both connections are read at every step, the acting one included, which keeps their
        // queues level so that the exact next() of the following step matches.
        EXPECT_EQ(ada->next(), update);
        EXPECT_EQ(brook->next(), update);
    }
    // Taking back the last reaction must also remove the message's entry from the map, not leave
    // it there with an empty list.
    svc->with_model([](local_service::Model& m) { EXPECT_TRUE(m.reactions.empty()); });
}

TEST_F(EditsTest, RoomHistoryShowsEditedTextAndReactions) {
    auto ada = in_room("ada", 1);
    auto brook = in_room("brook", 1);
    brook->send({{"type", "EditMessage"}, {"message_id", "m-b"}, {"message", "Hi Ada, again"}});
    ASSERT_TRUE(brook->next_of("MessageEdited"));
    // Ada's reaction is confirmed to her before Brook sends his, so the ids are stored as db-1,
    // db-2, the order the histories are checked for.
    for (auto* ws : {ada.get(), brook.get()}) {
        ws->send({{"type", "Reaction"}, {"message_id", "m-b"}, {"emoji", "❤"}});
        ASSERT_TRUE(ws->next_of("ReactionUpdate"));
    }
    // The quote of an edited line shows its new text too.
    ada->send({{"type", "Chat"}, {"message", "noted"}, {"reply_to", "m-b"}});
    ASSERT_TRUE(ada->next_of("UserChat"));

    // The two ways to read a room's history must agree, so both readers hand back the bare list of
    // messages and share one set of checks.
    struct Reader { const char* what; std::function<json()> messages; };
    const Reader readers[] = {
        {"live join", [&] {
             // in_room cannot be used here, as it reads the RoomHistory frame and throws it away,
             // and that frame is what this reader is after.
             auto cyrus = joined("cyrus");
             cyrus->send({{"type", "JoinRoom"}, {"room_id", 1}, {"password", nullptr}});
             auto h = cyrus->next_of("RoomHistory");
             // A missing history becomes a null value, which the is_array check reports under the
             // reader's name; calling at() on it would throw instead.
             return h ? h->at("messages") : json();
         }},
        {"REST page", [&] {
             // The page holds lines older than before_ts, so a time far in the future puts the
             // newest lines on it.
             auto a = test_client::call(port, "GET", "/rooms/1/history?before_ts=9999-01-01T00:00:00Z", "",
                                        {{"Authorization", bearer("cyrus")}});
             return a.status == 200 ? a.body_json().at("messages") : json();
         }},
    };
    for (auto& r : readers) {
        SCOPED_TRACE(r.what);
        json lines = r.messages();
        ASSERT_TRUE(lines.is_array());
        // The two seeded lines and Ada's reply make three. The check has to stop the test on
        // failure, because the lines are indexed right after it.
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0].at("edited"), false);
        // An untouched line still carries both fields, false and an empty array; at() would throw
        // if the service left them out.
        EXPECT_EQ(lines[0].at("reactions"), json::array());
        EXPECT_EQ(lines[1].at("message"), "Hi Ada, again");
        EXPECT_EQ(lines[1].at("edited"), true);
        EXPECT_EQ(lines[1].at("reactions"), json::array({reaction("❤", {"db-1", "db-2"})}));
        EXPECT_EQ(lines[2].at("reply_to").at("excerpt"), "Hi Ada, again");
    }
}

// --- private conversations ---------------------------------------------------

// Ada's message to Brook, as the conversation's only one.
void seed_private_message(local_service::Service& svc) {
    // Written straight into the model, so no connection is told of it. Accounts 1 and 2 are db-1
    // and db-2 on the wire, and the edited flag keeps its default, unedited.
    svc.with_model([](local_service::Model& m) {
        local_service::PrivateMessage p;
        p.id = "d-1";
        p.ts = "2026-12-21T18:00:00Z";
        p.from = 1;
        p.to = 2;
        p.message = "See you at six";
        m.private_messages.push_back(p);
    });
}

// The frame is taken by value, so one expected frame can be stamped with a different peer_id for
// each side without altering the original.
json with_peer(json msg, const char* peer) {
    msg["peer_id"] = peer;
    return msg;
}

TEST_F(EditsTest, PrivateEditsReactionsAndDeletionReachBothSidesUnderTheOtherSidesId) {
    seed_private_message(*svc);
    auto ada = joined("ada");
    auto brook = joined("brook");
    auto cyrus = joined("cyrus");
    for (auto* ws : {ada.get(), brook.get(), cyrus.get()}) settle(*ws);
    // `to` is the other side as the acting user sees it: Ada writes db-2, Brook writes db-1, for
    // the same message d-1.
    auto edit = [](const char* to, const char* text) {
        return json{{"type", "EditPrivateMessage"}, {"to", to}, {"message_id", "d-1"}, {"message", text}};
    };
    auto react = [](const char* to) {
        return json{{"type", "PrivateReaction"}, {"to", to}, {"message_id", "d-1"}, {"emoji", "👍"}};
    };
    auto reactions = [](json update) {
        return json{{"type", "PrivateReactionUpdate"}, {"message_id", "d-1"}, {"reactions", update}};
    };
    // `heard` leaves peer_id out, since that field is the one part that differs between the two
    // copies; the loop adds it for each reader.
    struct Step { const char* what; Ws* from; json frame; json heard; };
    // The steps depend on each other. Brook reacts first, so Ada's 👍 gives db-2, db-1, and his
    // second one leaves db-1. The deletion therefore meets a message that still has a reaction.
    const Step steps[] = {
        {"the sender edits", ada.get(), edit("db-2", " See you at seven "),
         {{"type", "PrivateMessageEdited"}, {"message_id", "d-1"}, {"message", "See you at seven"}}},
        {"the recipient reacts", brook.get(), react("db-1"), reactions({reaction("👍", {"db-2"})})},
        {"the sender reacts", ada.get(), react("db-2"), reactions({reaction("👍", {"db-2", "db-1"})})},
        {"the recipient takes it back", brook.get(), react("db-1"), reactions({reaction("👍", {"db-1"})})},
        {"the sender deletes", ada.get(), {{"type", "DeletePrivateMessage"}, {"to", "db-2"}, {"message_id", "d-1"}},
         {{"type", "PrivateMessageDeleted"}, {"message_id", "d-1"}}},
    };
    for (auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.from->send(s.frame);
        // The peer depends on who is reading, not on who acted: Ada is told db-2 and Brook db-1 at
        // every step, which lets each client file the change under the right conversation.
        EXPECT_EQ(ada->next(), with_peer(s.heard, "db-2"));
        EXPECT_EQ(brook->next(), with_peer(s.heard, "db-1"));
    }
    expect_nothing_pending(*cyrus, "outside the conversation");
    svc->with_model([](local_service::Model& m) {
        EXPECT_TRUE(m.private_messages.empty());
        // Ada's 👍 was never taken back, so an empty map shows that deleting the message removed
        // its reactions as well.
        EXPECT_TRUE(m.reactions.empty());
    });
}

TEST_F(EditsTest, PrivateChangesThatAreNotAllowedOrDoNotReadAreDropped) {
    seed_private_message(*svc);
    auto ada = joined("ada");
    auto brook = joined("brook");
    auto cyrus = joined("cyrus");
    std::vector<Ws*> all{ada.get(), brook.get(), cyrus.get()};
    for (auto* ws : all) settle(*ws);

    auto edit = [](json to, json id, json text) {
        return json{{"type", "EditPrivateMessage"}, {"to", to}, {"message_id", id}, {"message", text}};
    };
    auto del = [](json to, json id) { return json{{"type", "DeletePrivateMessage"}, {"to", to}, {"message_id", id}}; };
    auto react = [](json to, json emoji) {
        return json{{"type", "PrivateReaction"}, {"to", to}, {"message_id", "d-1"}, {"emoji", emoji}};
    };
    // This answer is for a `to` that matches no account id, be it db-99, a user name or a number.
    // Naming a real account that is not the message's partner, such as db-3, is dropped in
    // silence.
    const json unknown_user{{"type", "SendRejected"}, {"reason", "unknown_user"}};
    using Case = RefusedCase;
    // Sender and recipient have different rights: both may react, but Brook may neither edit nor
    // delete what Ada wrote. An outsider fails whichever side he names, because d-1 is not part of
    // his conversation with either of them.
    const Case cases[] = {
        {"edit by the recipient", brook.get(), edit("db-1", "d-1", "x"), std::nullopt},
        {"delete by the recipient", brook.get(), del("db-1", "d-1"), std::nullopt},
        {"edit naming another partner", ada.get(), edit("db-3", "d-1", "x"), std::nullopt},
        {"delete naming another partner", ada.get(), del("db-3", "d-1"), std::nullopt},
        {"reaction naming another partner", ada.get(), react("db-3", "👍"), std::nullopt},
        {"reaction by an outsider to the sender", cyrus.get(), react("db-1", "👍"), std::nullopt},
        {"reaction by an outsider to the recipient", cyrus.get(), react("db-2", "👍"), std::nullopt},
        {"edit by an outsider", cyrus.get(), edit("db-2", "d-1", "x"), std::nullopt},
        {"edit to blanks", ada.get(), edit("db-2", "d-1", "  "), std::nullopt},
        {"edit of an unknown message", ada.get(), edit("db-2", "d-9", "x"), std::nullopt},
        {"edit with a numeric id", ada.get(), edit("db-2", 1, "x"), std::nullopt},
        {"reaction with no emoji", ada.get(), react("db-2", ""), std::nullopt},
        {"reaction with an object for emoji", ada.get(), react("db-2", json::object()), std::nullopt},
        {"edit to an unknown account", ada.get(), edit("db-99", "d-1", "x"), unknown_user},
        {"delete to a user name", ada.get(), del("brook", "d-1"), unknown_user},
        {"reaction to a numeric partner", ada.get(), react(2, "👍"), unknown_user},
    };
    expect_dropped(cases, all);
    // The message must stand as seeded, with its flag unset, and no refused reaction may have left
    // an entry behind.
    svc->with_model([](local_service::Model& m) {
        ASSERT_EQ(m.private_messages.size(), 1u);
        EXPECT_EQ(m.private_messages[0].message, "See you at six");
        EXPECT_FALSE(m.private_messages[0].edited);
        EXPECT_TRUE(m.reactions.empty());
    });
}

TEST_F(EditsTest, PrivateHistoryShowsEditedTextAndReactionsToBothSides) {
    seed_private_message(*svc);
    auto ada = joined("ada");
    auto brook = joined("brook");
    ada->send({{"type", "EditPrivateMessage"}, {"to", "db-2"}, {"message_id", "d-1"}, {"message", "Seven, then"}});
    // The edit is confirmed before Brook reacts, and his reaction before the pages are fetched, so
    // both changes are stored by the time they are read.
    ASSERT_TRUE(ada->next_of("PrivateMessageEdited"));
    brook->send({{"type", "PrivateReaction"}, {"to", "db-1"}, {"message_id", "d-1"}, {"emoji", "👌"}});
    ASSERT_TRUE(brook->next_of("PrivateReactionUpdate"));
    // Each viewer asks for the conversation under the other side's id, the same id that live
    // frames give as peer_id.
    for (auto [viewer, peer] : {std::pair{"ada", "db-2"}, std::pair{"brook", "db-1"}}) {
        SCOPED_TRACE(viewer);
        auto a = test_client::call(port, "GET", std::string("/pm/") + peer + "/history?before_ts=9999-01-01T00:00:00Z",
                                   "", {{"Authorization", bearer(viewer)}});
        ASSERT_EQ(a.status, 200u) << a.body;
        json messages = a.body_json().at("messages");
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].at("message"), "Seven, then");
        EXPECT_EQ(messages[0].at("edited"), true);
        // Reactions name the user who gave them, so both viewers see db-2 here; unlike the peer,
        // this does not change with the reader.
        EXPECT_EQ(messages[0].at("reactions"), json::array({reaction("👌", {"db-2"})}));
    }
}

TEST_F(EditsTest, ConversationWithOneselfHearsEachChangeOnce) {
    auto ada = joined("ada");
    // The client chooses the id d-7 itself, and the later frames rely on the service keeping it.
    ada->send({{"type", "PrivateChat"}, {"to", "db-1"}, {"message", "note to self"}, {"id", "d-7"},
               {"reply_to", nullptr}});
    ASSERT_TRUE(ada->next_of("PrivateMessageSent"));
    // The three changes and the ping go out without reading in between. Here both sides are the
    // same connection, so a change delivered once per side would show up twice and push the later
    // frames out of place.
    ada->send({{"type", "EditPrivateMessage"}, {"to", "db-1"}, {"message_id", "d-7"}, {"message", "note, edited"}});
    ada->send({{"type", "PrivateReaction"}, {"to", "db-1"}, {"message_id", "d-7"}, {"emoji", "✅"}});
    ada->send({{"type", "DeletePrivateMessage"}, {"to", "db-1"}, {"message_id", "d-7"}});
    ada->send(ping);
    // The exact order expected, with Ada's own id as the peer. Ending on the pong proves that
    // nothing extra followed the deletion.
    const json heard[] = {
        {{"type", "PrivateMessageEdited"}, {"peer_id", "db-1"}, {"message_id", "d-7"}, {"message", "note, edited"}},
        {{"type", "PrivateReactionUpdate"}, {"peer_id", "db-1"}, {"message_id", "d-7"},
         {"reactions", {reaction("✅", {"db-1"})}}},
        {{"type", "PrivateMessageDeleted"}, {"peer_id", "db-1"}, {"message_id", "d-7"}},
        pong,
    };
    for (auto& h : heard) EXPECT_EQ(ada->next(), h);
}

}  // namespace
