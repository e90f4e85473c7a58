// What the service tells the accounts an event concerns: a room's new line
// to the members who are not in it, with the room unread for them until
// they open it; presence to contacts and room mates; contact lists that
// changed; a new name or picture; task notices to the one who holds the
// task; the summary of unread private messages; a call's line in both
// sides' conversation; and being muted.
#include "fixture.hpp"
#include "news.hpp"

#include <functional>
#include <set>

using fixture::json;
using fixture::ServiceTest;
using test_client::Ws;
using namespace std::chrono_literals;

namespace {

// The kinds a connection heard before the answer to a ping: everything the
// service had queued for it by then.
std::vector<std::string> heard(Ws& ws) {
    std::vector<std::string> kinds;
    ws.send({{"type", "Ping"}});
    // The Pong acts as a fence, which relies on messages leaving the service in order. Everything
    // up to it is taken off the connection, so a later `next_of` cannot find a message that was
    // counted here. The loop also ends when `next` yields nothing.
    for (auto m = ws.next(); m && (*m)["type"] != "Pong"; m = ws.next()) kinds.push_back((*m)["type"].get<std::string>());
    return kinds;
}
// This drains the connection as `heard` does. A test therefore first takes the notices it expects
// with `next_of`, and what is found here can then only come from the steps since.
bool heard_of(Ws& ws, const std::string& kind) {
    auto kinds = heard(ws);
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// Accounts ada, brook and cyrus have the numbers 1, 2 and 3; the model uses the bare number, while
// chat, call and profile messages write it as `db-2`.
class NewsTest : public ServiceTest {
protected:
    // Signs the account in anew for each request, so the request is tied to none of the account's
    // open sockets, and someone without a socket can act too, as ada does in the task test.
    test_client::Answer as(const std::string& who, const std::string& method, const std::string& target,
                           const std::string& body = "") {
        return test_client::call(port, method, target, body, {{"Authorization", "Bearer " + svc->sign_in(who)}});
    }
    // `at` throws when the answer has no `rooms`, so an error answer fails the test instead of
    // passing for an empty list.
    json unread_rooms(const std::string& who) { return as(who, "GET", "/unread").body_json().at("rooms"); }
    // The `unread` flag of the room in the account's room list.
    bool listed_unread(const std::string& who, int room) {
        for (const auto& r : as(who, "GET", "/rooms").body_json())
            if (r.at("id") == room) return r.at("unread").get<bool>();
        // A room that is not listed differs from one that is read. Without this failure the
        // `false` below would satisfy every EXPECT_FALSE on a missing room.
        ADD_FAILURE() << who << " does not list room " << room;
        return false;
    }
    // Returns once the service has confirmed the join and sent the user list, so what a test does
    // next happens with the client inside. A failed ASSERT leaves only this helper, not the
    // calling test.
    void enter(Ws& ws, int room) {
        ws.send({{"type", "JoinRoom"}, {"room_id", room}, {"password", nullptr}});
        ASSERT_TRUE(ws.next_of("RoomJoinSuccess")) << "room " << room;
        ASSERT_TRUE(ws.next_of("Users"));
    }
    // Writes an accepted contact straight into the model. The asking and accepting over HTTP would
    // send ContactRequest, ContactsChanged and ContactAccepted, which would mix with the notices
    // under test.
    void befriend(int32_t a, int32_t b) {
        svc->with_model([&](local_service::Model& m) {
            m.contacts.push_back(local_service::Contact{m.fresh_id(), a, b, "accepted"});
        });
    }
};

// Room 2 (Core) has ada and brook as members; cyrus belongs to no room.
TEST_F(NewsTest, ALineMarksTheRoomUnreadForEachMemberOutsideItUntilTheyOpenIt) {
    auto ada = joined("ada");
    auto ada_phone = joined("ada");
    auto brook = joined("brook");
    auto cyrus = joined("cyrus");
    // One client of ada's reads room 1 and her phone enters none for now, so no client of hers is
    // in room 2 when brook writes there.
    enter(*ada, 1);
    enter(*brook, 2);
    brook->send({{"type", "Chat"}, {"message", "anyone?"}, {"reply_to", nullptr}});
    // Brook's own copy of the line shows that the service has handled it before the checks on the
    // others begin.
    ASSERT_TRUE(brook->next_of("UserChat"));
    for (Ws* ws : {ada.get(), ada_phone.get()}) {
        auto activity = ws->next_of("RoomActivity");
        ASSERT_TRUE(activity) << "a member reading another room is not told";
        // Comparing the whole object also proves that the notice holds nothing but the room's
        // number, not the text of the line. The extra parentheses keep the commas inside the
        // braces from splitting the macro's arguments.
        EXPECT_EQ(*activity, (json{{"type", "RoomActivity"}, {"room_id", 2}}));
    }
    EXPECT_FALSE(heard_of(*brook, "RoomActivity")) << "the member in the room sees the line itself";
    EXPECT_FALSE(heard_of(*cyrus, "RoomActivity")) << "someone outside the room heard of its line";

    EXPECT_EQ(unread_rooms("ada"), json::array({2}));
    EXPECT_TRUE(listed_unread("ada", 2)) << "a reload of the room list drops the mark";
    EXPECT_FALSE(listed_unread("ada", 1));
    EXPECT_EQ(unread_rooms("brook"), json::array());

    // Opening it reads it, for this account only; its other client hears so.
    enter(*ada_phone, 2);
    // The phone opened the room, but the mark belongs to the account, so the first client must be
    // told to drop its own.
    auto read = ada->next_of("RoomRead");
    ASSERT_TRUE(read) << "the other client keeps its mark";
    EXPECT_EQ((*read)["room_id"], 2);
    EXPECT_EQ(unread_rooms("ada"), json::array());
    EXPECT_FALSE(listed_unread("ada", 2));
    // With a client of hers inside, the next line leaves it read.
    brook->send({{"type", "Chat"}, {"message", "found you"}, {"reply_to", nullptr}});
    ASSERT_TRUE(ada_phone->next_of("UserChat"));
    // One client inside is enough: ada's other client still sits in room 1, yet the account has
    // nothing unread.
    EXPECT_EQ(unread_rooms("ada"), json::array());
}

TEST_F(NewsTest, EveryKindOfNewLineMarksTheRoomAndAClearedRoomIsReadAgain) {
    auto ada = joined("ada");
    auto brook = joined("brook");
    enter(*brook, 2);
    svc->with_model([](local_service::Model& m) {
        // The file goes straight into the model, with brook (2) as its uploader, so that he can
        // send it by its number without an upload first.
        local_service::StoredFile f;
        f.id = 77;
        f.filename = "a.txt";
        f.mime = "text/plain";
        f.bytes = "a";
        f.uploader = 2;
        m.files.push_back(f);
    });
    brook->send({{"type", "FileMessage"}, {"file_ids", {77}}, {"message", nullptr}, {"reply_to", nullptr}});
    EXPECT_TRUE(ada->next_of("RoomActivity")) << "a file";
    ASSERT_EQ(as("brook", "POST", "/rooms/2/tasks", R"({"title": "Chores"})").status, 201u);
    // The file had already marked the room, and a second notice still comes for the second line.
    // The list of unread rooms names the room once all the same.
    EXPECT_TRUE(ada->next_of("RoomActivity")) << "a task list's line";
    EXPECT_EQ(unread_rooms("ada"), json::array({2}));

    ASSERT_EQ(as("ada", "DELETE", "/rooms/2/history").status, 204u);
    // Ada's client never entered room 2 and still hears that it was cleared. Waiting for this also
    // puts the check below after the clearing.
    ASSERT_TRUE(ada->next_of("RoomCleared"));
    EXPECT_EQ(unread_rooms("ada"), json::array()) << "a cleared room has nothing left to read";
}

TEST_F(NewsTest, PresenceReachesContactsAndRoomMatesOnceForTheFirstAndLastConnection) {
    befriend(3, 2);  // cyrus and brook; ada and brook share room 2
    auto ada = joined("ada");
    auto cyrus = joined("cyrus");
    // They share neither a room nor a contact entry, so cyrus coming online must not show up here.
    EXPECT_FALSE(heard_of(*ada, "ContactPresence")) << "cyrus is nothing to ada";

    auto brook = joined("brook");
    // Presence carries the bare account number, unlike the `db-2` form in profile notices.
    const json online{{"type", "ContactPresence"}, {"user_id", 2}, {"online", true}};
    EXPECT_EQ(ada->next_of("ContactPresence"), online) << "a room mate";
    EXPECT_EQ(cyrus->next_of("ContactPresence"), online) << "a contact";
    auto brook_phone = joined("brook");
    EXPECT_FALSE(heard_of(*ada, "ContactPresence")) << "a second client is not a second coming";

    brook.reset();
    // Ada, cyrus and brook's phone make three. Without this wait the check below could run before
    // the service noticed the closed socket, and would then prove nothing.
    ASSERT_TRUE(svc->wait_connections(3, 3s));
    EXPECT_FALSE(heard_of(*ada, "ContactPresence")) << "brook is still online on his phone";
    brook_phone.reset();
    const json offline{{"type", "ContactPresence"}, {"user_id", 2}, {"online", false}};
    EXPECT_EQ(ada->next_of("ContactPresence"), offline);
    EXPECT_EQ(cyrus->next_of("ContactPresence"), offline);
    // The contact list must agree with the notice. Cyrus has the one contact that `befriend` gave
    // him, hence a single row.
    auto rows = as("cyrus", "GET", "/contacts").body_json();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE(rows[0].at("online").get<bool>());
}

TEST_F(NewsTest, TheActingAccountsOtherClientsHearTheirContactListChanged) {
    auto laptop = joined("ada");
    auto desktop = joined("ada");
    auto brook = joined("brook");
    // The request comes over HTTP under its own sign-in, so neither of ada's sockets is the one
    // that acted, and both have to be told.
    ASSERT_EQ(as("ada", "POST", "/contacts/request", R"({"user_id": 2})").status, 200u);
    EXPECT_TRUE(brook->next_of("ContactRequest"));
    for (Ws* ws : {laptop.get(), desktop.get()}) EXPECT_TRUE(ws->next_of("ContactsChanged")) << "an asking";
    // The entry's number is read from ada's list and serves both sides: brook accepts under it and
    // ada sets her nickname under it.
    const std::string id = std::to_string(as("ada", "GET", "/contacts").body_json().at(0).at("id").get<int>());

    ASSERT_EQ(as("brook", "POST", "/contacts/" + id + "/accept").status, 200u);
    // The two sides hear different things: the one who asked gets ContactAccepted, while the one
    // who accepted only learns that his list changed.
    EXPECT_TRUE(laptop->next_of("ContactAccepted"));
    EXPECT_TRUE(brook->next_of("ContactsChanged")) << "an acceptance";

    ASSERT_EQ(as("ada", "PUT", "/contacts/" + id + "/nickname", R"({"nickname": "Pea"})").status, 200u);
    EXPECT_TRUE(desktop->next_of("ContactsChanged")) << "a nickname";
    // Brook's ContactsChanged from his acceptance was taken above, so one found here could only
    // come from the nickname.
    EXPECT_FALSE(heard_of(*brook, "ContactsChanged")) << "only the owner sees a nickname";

    // The body repeats the login as confirmation. Deleting the account takes brook out of ada's
    // contacts, which her client must hear although she did nothing.
    ASSERT_EQ(as("brook", "DELETE", "/user/me", R"({"confirm": "brook"})").status, 204u);
    EXPECT_TRUE(desktop->next_of("ContactsChanged")) << "a contact whose account went";
}

TEST_F(NewsTest, ANewNameOrPictureReachesEveryoneWhoMayShowIt) {
    auto ada = joined("ada");
    auto brook = joined("brook");
    auto renamed = as("brook", "POST", "/update-profile", R"({"name": "Brook Field", "email": "brook@example.test"})");
    ASSERT_EQ(renamed.status, 200u) << renamed.body;
    const json name{{"type", "UserProfileChanged"}, {"id", "db-2"}, {"name", "Brook Field"}};
    EXPECT_EQ(ada->next_of("UserProfileChanged"), name);
    EXPECT_EQ(brook->next_of("UserProfileChanged"), name) << "his own clients show him too";

    // The name is the same as in the call before and only the address differs, so the request
    // succeeds without any news.
    ASSERT_EQ(as("brook", "POST", "/update-profile", R"({"name": "Brook Field", "email": "b@example.test"})").status,
              200u);
    EXPECT_FALSE(heard_of(*ada, "UserProfileChanged")) << "an e-mail address is shown to nobody";

    // A form with one part, whose bytes are just `PNG` and no real picture; the upload is still
    // answered with 200.
    const std::string photo =
        "--b\r\nContent-Disposition: form-data; name=\"photo\"; filename=\"me.png\"\r\nContent-Type: image/png\r\n\r\n"
        "PNG\r\n--b--\r\n";
    // Calls the client directly because `as` has no way to pass a content type, and the form needs
    // one that names its boundary.
    auto up = test_client::call(port, "POST", "/upload-profile-photo", photo,
                                {{"Authorization", "Bearer " + svc->sign_in("brook")}}, "multipart/form-data; boundary=b");
    ASSERT_EQ(up.status, 200u) << up.body;
    auto changed = ada->next_of("UserProfileChanged");
    ASSERT_TRUE(changed);
    // The notice must carry the very address the upload answered with, so that clients fetch the
    // new picture.
    EXPECT_EQ((*changed)["photo_url"], up.body_json()["photo_url"]);
    EXPECT_FALSE(changed->contains("name")) << "a picture alone keeps the name";
}

TEST_F(NewsTest, TheHolderOfATaskHearsOfItsGivingAndOfOthersChanges) {
    // Cyrus belongs to no room at first; as a member of room 2 he can be handed the task later on.
    svc->with_model([](local_service::Model& m) { m.room(2)->members.insert(3); });
    auto brook = joined("brook");
    auto cyrus = joined("cyrus");
    auto made = as("ada", "POST", "/rooms/2/tasks", R"({"title": "Trip", "items": ["Pack"]})");
    ASSERT_EQ(made.status, 201u) << made.body;
    // Takes the number of the single item, not of the list around it, since the item is what gets
    // assigned, changed and commented on.
    const std::string task = "/task-items/" + std::to_string(made.body_json()["items"][0]["id"].get<int>());
    auto notice = [](const std::string& body) { return json{{"type", "TaskNotice"}, {"room_id", 2}, {"body", body}}; };

    // An empty optional means that this person must hear no TaskNotice at all for the step.
    struct Case {
        std::string who, target, body;
        std::optional<std::string> to_brook, to_cyrus;
    };
    // The steps build on each other and cannot be reordered. The rename in the fifth makes the
    // later texts say `Pack bags`, and the seventh passes the task from brook to cyrus, so both
    // hear of it, each in other words. The status `blocked` is worded as `stuck`, and its note
    // `rain` stays out of the notice.
    const std::vector<Case> cases = {
        {"ada", task, R"({"assignee_id": "db-2"})", "Ada Lovelace assigned you \u201CPack\u201D", {}},
        {"brook", task, R"({"status": "done"})", {}, {}},  // his own change
        {"ada", task, R"({"status": "blocked", "note": "rain"})", "Ada Lovelace marked \u201CPack\u201D stuck", {}},
        {"ada", task, R"({"status": "open"})", "Ada Lovelace reopened \u201CPack\u201D", {}},
        {"ada", task, R"({"text": "Pack bags"})", "Ada Lovelace renamed \u201CPack\u201D to \u201CPack bags\u201D", {}},
        {"ada", task + "/comments", R"({"body": "by noon"})", "Ada Lovelace commented on \u201CPack bags\u201D: by noon", {}},
        {"ada", task, R"({"assignee_id": "db-3"})", "Ada Lovelace gave \u201CPack bags\u201D to Cyrus Vance",
         "Ada Lovelace assigned you \u201CPack bags\u201D"},
        {"cyrus", task, R"({"status": "done"})", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who + " " + c.body);
        // Comments are added with POST, every other step changes the item with PATCH; the ASSERT
        // below accepts the success codes of both.
        auto done = as(c.who, c.target.ends_with("comments") ? "POST" : "PATCH", c.target, c.body);
        ASSERT_LT(done.status, 300u) << done.body;
        for (auto [ws, want] : {std::pair{brook.get(), c.to_brook}, std::pair{cyrus.get(), c.to_cyrus}}) {
            std::vector<json> notices;
            // The same fence as in `heard`, but whole messages are kept because their text is
            // compared.
            ws->send({{"type", "Ping"}});
            for (auto m = ws->next(); m && (*m)["type"] != "Pong"; m = ws->next())
                if ((*m)["type"] == "TaskNotice") notices.push_back(*m);
            // Comparing lists catches a notice sent twice as well as one that is missing or went
            // to the wrong person.
            EXPECT_EQ(notices, want ? std::vector<json>{notice(*want)} : std::vector<json>{});
        }
    }
    // Cyrus has already marked the task done, yet he still holds it and so hears of its deletion.
    ASSERT_EQ(as("ada", "DELETE", task).status, 200u);
    EXPECT_EQ(cyrus->next_of("TaskNotice"), notice("Ada Lovelace deleted \u201CPack bags\u201D"));
}

TEST_F(NewsTest, TheReaderHearsTheUnreadSummaryWhenItChanges) {
    auto ada = joined("ada");
    auto brook = joined("brook");
    for (const char* text : {"one", "two"})
        brook->send({{"type", "PrivateChat"}, {"to", "db-1"}, {"message", text}, {"id", nullptr}, {"reply_to", nullptr}});
    // Each line brings a summary of its own: the first counts 1, the second 2.
    auto first = ada->next_of("UnreadPrivateNotifications");
    auto second = ada->next_of("UnreadPrivateNotifications");
    ASSERT_TRUE(first && second);
    EXPECT_EQ((*first)["unread"][0]["unread_count"], 1);
    // Both lines come from brook, so they fold into one entry with their count and the latest
    // text, not one entry per line.
    ASSERT_EQ((*second)["unread"].size(), 1u);
    const json& item = (*second)["unread"][0];
    EXPECT_EQ(item["sender_id"], "db-2");
    EXPECT_EQ(item["sender_name"], "Brook Mendel");
    EXPECT_EQ(item["sender_role"], "user");
    EXPECT_EQ(item["unread_count"], 2);
    EXPECT_EQ(item["last_message"], "two");
    EXPECT_FALSE(item["last_ts"].get<std::string>().empty());
    EXPECT_FALSE(heard_of(*brook, "UnreadPrivateNotifications")) << "the sender has read his own lines";

    ada->send({{"type", "MarkPrivateRead"}, {"peer_id", "db-2"}});
    // Reading everything also counts as a change, and it is told as an empty list, which lets
    // ada's other views drop their mark.
    auto cleared = ada->next_of("UnreadPrivateNotifications");
    ASSERT_TRUE(cleared);
    EXPECT_EQ((*cleared)["unread"], json::array());
    ada->send({{"type", "MarkPrivateRead"}, {"peer_id", "db-2"}});
    EXPECT_FALSE(heard_of(*ada, "UnreadPrivateNotifications")) << "nothing changed the second time";
}

// Makes ada and brook contacts before each test. The base SetUp has to run first, because
// `befriend` writes to the service's model.
class CallLinesTest : public NewsTest {
protected:
    void SetUp() override {
        NewsTest::SetUp();
        befriend(1, 2);
    }
};

TEST_F(CallLinesTest, EveryEndOfACallLeavesItsLineInBothSidesConversation) {
    auto ada = joined("ada");
    auto brook = joined("brook");
    auto call_msg = [](const char* type, const std::string& id) { return json{{"type", type}, {"call_id", id}}; };
    struct Case {
        const char* what;
        std::function<void(const std::string& id)> end;
        std::string text;
        std::chrono::milliseconds ring = 30s;  // long enough never to end an answered call
    };
    // The unanswered call has an `end` that does nothing: its ring time of 50 ms runs out by
    // itself. Both that and the caller hanging up early read `Missed call`; only brook's refusal
    // reads `Declined call`.
    const std::vector<Case> cases = {
        {"declined", [&](const std::string& id) { brook->send(call_msg("CallReject", id)); }, "Declined call"},
        {"hung up while ringing", [&](const std::string& id) { ada->send(call_msg("CallHangup", id)); }, "Missed call"},
        {"unanswered", [](const std::string&) {}, "Missed call", 50ms},
        {"answered", [&](const std::string& id) {
             // Ada's CallAccepted shows that the call was answered before brook hangs up, so this
             // ends a conversation and not the ringing. It lasts under a second, hence `0:00`.
             brook->send(call_msg("CallAccept", id));
             ASSERT_TRUE(ada->next_of("CallAccepted"));
             brook->send(call_msg("CallHangup", id));
         }, "Call \xC2\xB7 0:00"},
    };
    std::vector<std::string> logged;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string id = std::string("c-") + c.what;
        // Set before the invite, so that the limit is in place when the call begins to ring.
        svc->with_model([&](local_service::Model& m) { m.call_ring_timeout = c.ring; });
        ada->send({{"type", "CallInvite"}, {"to", "db-2"}, {"call_id", id}});
        ASSERT_TRUE(brook->next_of("CallIncoming"));
        c.end(id);
        for (Ws* ws : {ada.get(), brook.get()}) {
            auto line = ws->next_of("CallLogged");
            ASSERT_TRUE(line);
            const json& e = (*line)["entry"];
            EXPECT_EQ(e["msg_type"], "call");
            EXPECT_EQ(e["message"], c.text);
            // The line belongs to the caller whoever ended the call, even where brook declined it.
            EXPECT_EQ(e["sender_id"], "db-1") << "the caller's line";
            EXPECT_EQ(e["recipient_id"], "db-2");
            // Both sides receive the line, but its id is noted once, from ada's copy, giving four
            // ids in the order of the calls.
            if (ws == ada.get()) logged.push_back(e["id"].get<std::string>());
        }
    }
    // Both histories hold them, and neither side can reword or remove one.
    ada->send({{"type", "EditPrivateMessage"}, {"to", "db-2"}, {"message_id", logged[0]}, {"message", "fine"}});
    ada->send({{"type", "DeletePrivateMessage"}, {"to", "db-2"}, {"message_id", logged[1]}});
    // Ada's edit and deletion went out on the same socket as her history request, so they are
    // dealt with before it. Brook asks only after her history has arrived, so his must show their
    // outcome too.
    for (auto [ws, peer] : {std::pair{ada.get(), "db-2"}, std::pair{brook.get(), "db-1"}}) {
        ws->send({{"type", "GetPrivateHistory"}, {"peer_id", peer}});
        auto history = ws->next_of("PrivateHistory");
        ASSERT_TRUE(history);
        std::vector<std::string> lines;
        for (const auto& e : (*history)["messages"])
            if (e["msg_type"] == "call") lines.push_back(e["id"].get<std::string>());
        // Equal lists mean that no line was removed, that their order held, and that both sides
        // share the same ids.
        EXPECT_EQ(lines, logged) << peer;
        // The first line still has its own text, so the edit to `fine` did not take hold.
        EXPECT_EQ((*history)["messages"][0]["message"], "Declined call");
    }
}

TEST_F(CallLinesTest, ACallThatCouldNotRingLeavesNoLine) {
    auto ada = joined("ada");
    ada->send({{"type", "CallInvite"}, {"to", "db-2"}, {"call_id", "c-away"}});  // brook is not connected
    // They are contacts, so brook's absence is what ends the call. The line would be queued by the
    // time the Pong below arrives.
    ASSERT_TRUE(ada->next_of("CallEnded"));
    EXPECT_FALSE(heard_of(*ada, "CallLogged"));
}

TEST(CallLengthText, MinutesAndSecondsThenHours) {
    using local_service::call_length_text;
    EXPECT_EQ(call_length_text(0s), "Call \xC2\xB7 0:00");
    // 133 s are 2 min 13 s. Below an hour the minutes stand unpadded; the next case, 3662 s, is 1
    // h 1 min 2 s and pads them to `01`. The two escaped bytes are a middle dot in UTF-8.
    EXPECT_EQ(call_length_text(133s), "Call \xC2\xB7 2:13");
    EXPECT_EQ(call_length_text(3600s + 62s), "Call \xC2\xB7 1:01:02");
}

TEST_F(NewsTest, TheMutedOneHearsWhoMutedAndUnmutedThem) {
    auto ada = joined("ada");
    auto brook = joined("brook");
    ada->send({{"type", "MuteUser"}, {"target", "db-2"}, {"muted", true}});
    // The one who muted is given by display name, although the request names its target by id.
    EXPECT_EQ(brook->next_of("YouWereMuted"), (json{{"type", "YouWereMuted"}, {"by", "Ada Lovelace"}, {"muted", true}}));
    ada->send({{"type", "MuteUser"}, {"target", "db-2"}, {"muted", false}});
    EXPECT_EQ(brook->next_of("YouWereMuted"), (json{{"type", "YouWereMuted"}, {"by", "Ada Lovelace"}, {"muted", false}}));
    // Two requests that must have no effect: muting oneself, and a string where a boolean belongs.
    // Ada's ping below follows both on her socket, so they have been handled before brook is
    // asked.
    ada->send({{"type", "MuteUser"}, {"target", "db-1"}, {"muted", true}});
    ada->send({{"type", "MuteUser"}, {"target", "db-2"}, {"muted", "yes"}});
    EXPECT_FALSE(heard_of(*ada, "YouWereMuted")) << "oneself";
    EXPECT_FALSE(heard_of(*brook, "YouWereMuted")) << "a flag that is no flag";
}

}  // namespace

namespace {

// The sample world as `scripts/run` starts it shows each of these at once.
TEST(SampleWorld, AdaHasAnUnreadRoomAContactOnlineAndOneOfflineAndACallLineWithBrook) {
    auto m = local_service::load_seed_file(LOCAL_SERVICE_SEED, 1);
    ASSERT_TRUE(m) << m.error;
    local_service::Service svc(std::move(*m));
    // Port 0 lets the system pick a free one; the result holds the port actually in use.
    auto port = svc.start(0);
    ASSERT_TRUE(port) << port.error;
    const std::vector<std::pair<std::string, std::string>> bearer = {{"Authorization", "Bearer " + svc.sign_in("ada")}};
    EXPECT_EQ(test_client::call(*port, "GET", "/unread", "", bearer).body_json().at("rooms"), json::array({2}));
    std::map<std::string, bool> online;
    for (const auto& row : test_client::call(*port, "GET", "/contacts", "", bearer).body_json())
        if (row.at("status") == "accepted") online[row.at("name")] = row.at("online").get<bool>();
    // The test has opened no socket yet, so Dara's being online comes from the loaded world and
    // not from a connection.
    EXPECT_EQ(online, (std::map<std::string, bool>{{"Brook Mendel", false}, {"Dara Ito", true}}));

    auto ws = Ws::open(*port, svc.sign_in("ada"));
    ws->send({{"type", "GetPrivateHistory"}, {"peer_id", "db-2"}});
    auto history = ws->next_of("PrivateHistory");
    ASSERT_TRUE(history);
    // `back` on an empty array is undefined, so this must stop the test first.
    ASSERT_FALSE((*history)["messages"].empty());
    const json& last = (*history)["messages"].back();
    EXPECT_EQ(last["msg_type"], "call");
    EXPECT_EQ(last["message"], "Call \xC2\xB7 3:27");
}

}  // namespace
