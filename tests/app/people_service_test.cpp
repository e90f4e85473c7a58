// Two signed-in clients on the local service: a contact request is accepted
// and presence follows, a profile change and a posted task list reach the
// other client, the room search waits for its pause, and an account deleted
// by the service returns its client to sign-in. The requests are real; the
// pushes that the service sends about them are put on the live connection
// by the test, as the local service does not send these kinds itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>

#include "config/token_store.hpp"
#include "two_clients.hpp"

namespace tarnwick::app {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using R = net::Rest;

// Both accounts belong to room 1, so both clients can join it. Room 2 has only ada in it, which
// makes it a room that brook has to find by searching.
const char* k_seed = R"({
  "accounts": [
    {"id": 1, "name": "Ada Lovelace", "username": "ada", "email": "ada@example.test", "password": "secret-ada"},
    {"id": 2, "name": "Brook Mendel", "username": "brook", "email": "brook@example.test", "password": "secret-brook"}
  ],
  "rooms": [
    {"id": 1, "name": "General", "owner": "ada", "members": ["brook"]},
    {"id": 2, "name": "Garden club", "owner": "ada"}
  ]
})";

class PeopleAcrossClients : public test::TwoClientsTest {
protected:
    std::string seed_text() const override { return k_seed; }

    // The result points into the app's own list, or is null when the user has no row. A reload may
    // replace the list, so the tests look the row up again each time instead of keeping the
    // pointer.
    static const protocol::ContactRow* row_of(const App& app, std::int32_t user_id) {
        auto it = std::find_if(app.contact_rows.begin(), app.contact_rows.end(),
                               [&](const auto& r) { return r.user_id == user_id; });
        return it == app.contact_rows.end() ? nullptr : &*it;
    }
    // A result other than 1 fails the test, so the addressed user needs exactly one live
    // connection. An ASSERT inside a helper leaves only the helper, and the calling test runs on
    // to its next check.
    void push(const std::string& to, const json& frame) { ASSERT_EQ(svc->push_user(to, frame.dump()), 1u); }
};

const json k_ada = {{"id", 1}, {"username", "ada"}, {"name", "Ada Lovelace"}};
const json k_brook = {{"id", 2}, {"username", "brook"}, {"name", "Brook Mendel"}};

TEST_F(PeopleAcrossClients, AContactRequestIsAcceptedAndPresenceFollowsTheOtherClient) {
    a->app.net.rest(R{R::RequestContact{2, "Brook Mendel"}});
    // The push makes B reload its contacts, so the service must have received the request first,
    // or the reload could miss it.
    ASSERT_TRUE(svc->wait_request("POST", "/contacts/request", 3s));
    push("db-2", {{"type", "ContactRequest"}, {"from", k_ada}});
    // B's first contact list may already show the request, so wait for the
    // push's notice as well.
    ASSERT_TRUE(until([&] { return row_of(b->app, 1) != nullptr && b->app.toast; })) << "B reloads its contacts";
    EXPECT_EQ(row_of(b->app, 1)->status, "pending");
    ASSERT_TRUE(b->app.toast);
    EXPECT_EQ(b->app.toast->text, "Ada Lovelace (@ada) wants to add you as a contact.");

    // The accept request takes the id of the contact row, not the user id that row_of searches by.
    b->app.net.rest(R{R::AcceptContact{row_of(b->app, 1)->id}});
    ASSERT_TRUE(svc->wait_request([](const auto& r) { return r.path.ends_with("/accept"); }, 3s));
    push("db-1", {{"type", "ContactAccepted"}, {"by", k_brook}});
    // The clients reload their lists independently, so both rows are checked in one condition and
    // must be accepted at the same time.
    ASSERT_TRUE(until([&] {
        auto* mine = row_of(a->app, 2);
        auto* theirs = row_of(b->app, 1);
        return mine && theirs && mine->status == "accepted" && theirs->status == "accepted";
    })) << "both lists show the contact";
    EXPECT_EQ(a->app.toast->text, "Brook Mendel accepted your contact request.");

    // B signs out, then comes back.
    b->app.sign_out();
    // B's connection has to be gone before A is told that B is offline. The one that remains is
    // A's.
    ASSERT_TRUE(svc->wait_connections(1, 3s));
    push("db-1", {{"type", "ContactPresence"}, {"user_id", 2}, {"online", false}});
    ASSERT_TRUE(until([&] { return !row_of(a->app, 2)->online; }));
    // Signing out ended the old session, so B returns as a new client with a new token. The new
    // client is built before the assignment destroys the old one.
    b = std::make_unique<test::ServiceClient>(*svc, svc->sign_in("brook"));
    ASSERT_TRUE(until([&] { return live(*b); }));
    push("db-1", {{"type", "ContactPresence"}, {"user_id", 2}, {"online", true}});
    ASSERT_TRUE(until([&] { return row_of(a->app, 2)->online; }));
}

TEST_F(PeopleAcrossClients, AProfileChangeAndAPostedTaskListReachTheOtherClient) {
    // Opening a private conversation leaves a joined room, so it is done before the join and not
    // after it.
    a->app.open_pm("db-2");  // a partner entry to follow the change
    a->app.join_room(1, std::nullopt);
    b->app.join_room(1, std::nullopt);
    ASSERT_TRUE(until([&] { return a->app.joined_room == 1 && b->app.joined_room == 1; }));
    // The old name must have arrived first. Otherwise the profile still loading could be confused
    // with the change that is pushed later.
    ASSERT_TRUE(until([&] { return a->app.who("db-2").first == "Brook Mendel"; }));

    b->app.net.rest(R{R::UpdateProfile{"Brook M. Mendel", "brook@example.test", "brook"}});
    ASSERT_TRUE(svc->wait_request("POST", "/update-profile", 3s));
    push("db-1", {{"type", "UserProfileChanged"}, {"id", "db-2"}, {"name", "Brook M. Mendel"}});
    ASSERT_TRUE(until([&] { return a->app.who("db-2").first == "Brook M. Mendel"; }));
    // who() and the partner entry are separate places for the name, and the push has to update
    // both.
    EXPECT_EQ(a->app.contact_mut("db-2").name, "Brook M. Mendel") << "the partner entry follows";

    a->app.net.rest(R{R::CreateTaskList{1, "Groceries", {"milk", "eggs"}}});
    ASSERT_TRUE(svc->wait_request("POST", "/rooms/1/tasks", 3s));
    std::int32_t list_id = 0;
    // Seeing the request does not mean that the list is already stored, so the model is polled
    // until it holds one. Zero serves as "not found yet".
    ASSERT_TRUE(until([&] {
        svc->with_model([&](local_service::Model& m) {
            if (!m.task_lists.empty()) list_id = m.task_lists.back().id;
        });
        return list_id != 0;
    }));
    // The pushed entry carries the id the service really gave the list. The sender is db-1, so on
    // B's side the line must not count as its own.
    json entry = {{"id", "t-1"},          {"ts", "2026-12-21T10:00:00+00:00"}, {"sender_id", "db-1"},
                  {"sender_name", "Ada Lovelace"}, {"message", "Groceries"},         {"msg_type", "tasks"},
                  {"task_list_id", list_id}};
    push("db-2", {{"type", "TaskListPosted"}, {"room_id", 1}, {"entry", entry}});
    ASSERT_TRUE(until([&] { return !b->app.room_msgs.empty() && b->app.room_msgs.back().id == "t-1"; }));
    const Msg& line = b->app.room_msgs.back();
    EXPECT_EQ(line.task_list, list_id);
    EXPECT_EQ(line.sender_name, "Ada Lovelace");
    EXPECT_FALSE(line.mine);
}

TEST_F(PeopleAcrossClients, TheRoomSearchWaitsForItsPauseAndSendsOneRequest) {
    auto searches = [&] {
        auto log = svc->requests();
        return std::count_if(log.begin(), log.end(), [](const auto& r) { return r.path == "/rooms/search"; });
    };
    // The search takes its time as an argument, so the pause is tested with made-up seconds and
    // without real waiting. The keys fall at 10.0 to 10.5, and the loop leaves now at 10.6.
    double now = 10;
    for (const char* typed : {"g", "ga", "gar", "gard", "garde", "garden"}) {
        b->app.room_query = typed;
        EXPECT_FALSE(b->app.room_search(now));
        now += 0.1;
    }
    EXPECT_FALSE(b->app.room_search(now + 0.05)) << "0.15 s after the last key";
    // This is 10.8, or 0.3 s after the last key. The call sends the request but still returns
    // nothing, because the answer has not come in yet.
    EXPECT_FALSE(b->app.room_search(now + 0.2)) << "the pause is over: the request goes";
    ASSERT_TRUE(until([&] { return b->app.room_search(now + 0.3).has_value(); }));
    auto shown = *b->app.room_search(now + 0.4);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].name, "Garden club");
    // Pumping a little longer gives a surplus request time to reach the log before the count is
    // taken.
    pump_for(100ms);
    EXPECT_EQ(searches(), 1);
}

TEST_F(PeopleAcrossClients, AnAccountDeletedByTheServiceReturnsToSignInWithoutItsToken) {
    // A token is stored first so that its removal can be seen. The flush makes the save complete
    // before load() looks for it.
    b->app.token_writer().save(svc->sign_in("brook"));
    b->app.token_writer().flush();
    ASSERT_TRUE(config::token_store::load());

    push("db-2", {{"type", "AccountDeleted"}});
    // The empty id shows that the client has handled the push, so the rest of the signed-out state
    // can be checked without further waiting.
    ASSERT_TRUE(until([&] { return b->app.my_id.empty(); }));
    EXPECT_FALSE(b->app.token);
    EXPECT_FALSE(b->app.me);
    EXPECT_EQ(b->app.conn, ConnState::Offline);
    EXPECT_EQ(b->app.view, View::home());
    ASSERT_TRUE(b->app.toast);
    EXPECT_EQ(b->app.toast->text, "This account was deleted.");
    EXPECT_TRUE(b->app.toast->error);
    // Clearing the stored token also goes through the writer, so it has to be flushed before the
    // store is read.
    b->app.token_writer().flush();
    EXPECT_FALSE(config::token_store::load()) << "the stored token is cleared";
    // One connection remains, that of A, whose account is not affected.
    EXPECT_TRUE(svc->wait_connections(1, 3s)) << "the live connection ends";
}

}  // namespace
}  // namespace tarnwick::app
