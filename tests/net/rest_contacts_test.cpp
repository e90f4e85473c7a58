// Contact, user and search operations against the local service: changes
// report once and always reload the list, the user-name check goes without
// the token, and searches and the profile fail silently.
#include <gtest/gtest.h>

#include "support/rest_run.hpp"

namespace tarnwick::net {
namespace {

using namespace std::chrono_literals;

using test::kinds;
using test::NetHarness;
using test::run_quiet;
using test::run_until;
using test::text_of;
using E = NetEvent;
using R = Rest;
using Strings = std::vector<std::string>;

// The steps build on each other: the request creates the row whose id the nickname and the removal
// use, so their order cannot be changed.
TEST(RestContacts, RequestAcceptNicknameRemoveEachReloadTheList) {
    NetHarness h;
    h.sign_in();
    auto asked = run_until<E::Contacts>(h, R{R::RequestContact{2, "Brook"}});
    // The notice must come before the reloaded list. The indexes into the events below depend on
    // that order.
    EXPECT_EQ(kinds(asked), (Strings{"Notice", "Contacts"}));
    EXPECT_EQ(text_of(asked[0]), "Request sent to Brook.");
    EXPECT_EQ(h.svc().wait_request("POST", "/contacts/request", 1s)->body, R"({"user_id":2})");
    auto& rows = asked[1].get<E::Contacts>()->contacts;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].direction, "outgoing");
    int32_t id = rows[0].id;

    // A status of accepted changes the notice from a sent request to a contact made, and the
    // unknown key x is ignored. Only this one reply is scripted, so the reload still gets the
    // model's list.
    h.svc().script_next("POST /contacts/request", {.status = 200, .body = R"({"status":"accepted","x":[1]})"});
    EXPECT_EQ(text_of(run_until<E::Contacts>(h, R{R::RequestContact{2, "Brook"}})[0]), "Brook is in your contacts now.");

    // ada asked, so accepting is brook's to do: the answer is scripted here.
    h.svc().script_next("POST /contacts/" + std::to_string(id) + "/accept", {.status = 200, .body = ""});
    EXPECT_EQ(kinds(run_until<E::Contacts>(h, R{R::AcceptContact{id}})), (Strings{"Contacts"}));

    auto saved = run_until<E::Contacts>(h, R{R::SetNickname{id, " Pea "}});
    EXPECT_EQ(text_of(saved[0]), "Nickname saved \u2014 only you see it.");
    // The blanks around the nickname survive the round trip: the client does not trim what it
    // saves.
    EXPECT_EQ(saved[1].get<E::Contacts>()->contacts[0].nickname, " Pea ");
    // A nickname of blanks is announced as cleared, but the blanks are sent as typed. Only the
    // wording of the notice depends on the text being blank.
    auto cleared = run_until<E::Contacts>(h, R{R::SetNickname{id, "   "}});
    EXPECT_EQ(text_of(cleared[0]), "Nickname cleared.");
    // The latest request is the reload, so the body with the nickname has to be searched for among
    // all the requests.
    EXPECT_EQ(h.svc().requests().back().method, "GET");
    bool sent_blanks = false;
    for (auto& r : h.svc().requests()) sent_blanks |= r.body == R"({"nickname":"   "})";
    EXPECT_TRUE(sent_blanks);
    // U+3000 is the ideographic space, which lies outside ASCII. The test for a blank nickname
    // must therefore know Unicode spaces.
    EXPECT_EQ(text_of(run_until<E::Contacts>(h, R{R::SetNickname{id, "\u3000"}})[0]), "Nickname cleared.");

    auto removed = run_until<E::Contacts>(h, R{R::RemoveContact{id}});
    EXPECT_EQ(kinds(removed), (Strings{"Contacts"}));
    EXPECT_TRUE(removed[0].get<E::Contacts>()->contacts.empty());
}

TEST(RestContacts, AFailedChangeSaysSoAndStillReloads) {
    struct Case {
        R op;
        std::string endpoint;
    };
    // Contact 7 need not exist, since each change is answered by a script. Only the reload that
    // follows reaches the model.
    const Case cases[] = {
        {R{R::RequestContact{2, "Brook"}}, "POST /contacts/request"},
        {R{R::AcceptContact{7}}, "POST /contacts/7/accept"},
        {R{R::RemoveContact{7}}, "DELETE /contacts/7"},
        {R{R::SetNickname{7, "n"}}, "PUT /contacts/7/nickname"},
    };
    NetHarness h;
    h.sign_in();
    for (auto& c : cases) {
        SCOPED_TRACE(c.endpoint);
        h.svc().script_next(c.endpoint, {.status = 409, .body = ""});
        auto ev = run_until<E::Contacts>(h, c.op);
        EXPECT_EQ(kinds(ev), (Strings{"Error", "Contacts"}));
        EXPECT_EQ(text_of(ev[0]), "Could not update contacts.");
    }
    // When the reload fails too, only the error comes.
    h.svc().script_next("DELETE /contacts/7", {.status = 409, .body = R"({"error":"Gone already."})"});
    // Both the change and its reload fail here. The error of the change is reported, and the quiet
    // 200 ms afterwards show that the failed reload adds no second one.
    h.svc().script_next("GET /contacts", {.status = 500});
    auto ev = run_until<E::Error>(h, R{R::RemoveContact{7}});
    EXPECT_EQ(text_of(ev.back()), "Gone already.");
    EXPECT_TRUE(h.gather(200ms).empty());
}

TEST(RestContacts, OwnUserName) {
    NetHarness h;
    h.sign_in();
    EXPECT_EQ(test::last_of<E::UsernameChanged>(h, R{R::SetUsername{"ada.l"}})->username, "ada.l");
    // A reply that names no user name still counts as success, and the name asked for is reported.
    h.svc().script_next("POST /user/username", {.status = 200, .body = "{}"});
    EXPECT_EQ(test::last_of<E::UsernameChanged>(h, R{R::SetUsername{"asked"}})->username, "asked");
    // There is no friendly sentence for this failure: with an empty body the message is the HTTP
    // status.
    h.svc().script_next("POST /user/username", {.status = 500, .body = ""});
    EXPECT_EQ(test::last_of<E::UsernameChangeFailed>(h, R{R::SetUsername{"x"}})->message,
              "HTTP 500 Internal Server Error");
    // Taken: the service's own reason, unchanged.
    EXPECT_EQ(test::last_of<E::UsernameChangeFailed>(h, R{R::SetUsername{"brook"}})->message,
              "That username is taken.");

    auto avail = test::last_of<E::UsernameAvailability>(h, R{R::UsernameAvailable{"free_name"}});
    EXPECT_EQ(avail->username, "free_name");
    EXPECT_TRUE(avail->available);
    auto check = h.svc().wait_request("GET", "/users/username-available", 1s);
    // The session is signed in, so the token exists and is left out of this request on purpose.
    EXPECT_EQ(check->headers.count("authorization"), 0u);
    // A name that is taken is a normal answer with a reason and not a failure event.
    auto taken = test::last_of<E::UsernameAvailability>(h, R{R::UsernameAvailable{"brook"}});
    EXPECT_FALSE(taken->available);
    EXPECT_EQ(taken->reason, "That username is taken.");
}

TEST(RestContacts, ProfileAndSearches) {
    NetHarness h;
    h.sign_in();
    auto profile = test::last_of<E::UserProfile>(h, R{R::UserProfile{2}});
    EXPECT_EQ(profile->profile.name, "Brook Mendel");
    EXPECT_EQ(profile->profile.username, "brook");

    auto people = test::last_of<E::ContactSearch>(h, R{R::ContactSearch{"broo"}});
    // The event repeats the query, so a caller can tell which search the hits belong to.
    EXPECT_EQ(people->q, "broo");
    ASSERT_EQ(people->hits.size(), 1u);
    EXPECT_EQ(people->hits[0].id, 2);
    // A surname finds the same person here, so this search is not limited to user names.
    auto invitees = test::last_of<E::InviteSearch>(h, R{R::InviteSearch{"Mendel"}});
    EXPECT_EQ(invitees->hits.size(), 1u);
    auto rooms = test::last_of<E::RoomSearch>(h, R{R::RoomSearch{"gen"}});
    ASSERT_EQ(rooms->rooms.size(), 1u);
    EXPECT_EQ(rooms->rooms[0].name, "General");
}

TEST(RestContacts, SilentFailuresAskTheServiceAndLeaveNoTrace) {
    // The filter is lowered to debug before anything is captured. At a stricter level an empty log
    // could just mean that lines were filtered out.
    test::LogFilterInForce all("debug");
    test::LogCapture log("net");
    NetHarness h;
    h.sign_in();
    struct Case {
        R op;
        std::string path;
        bool scripted;
    };
    const std::vector<Case> cases = {
        {R{R::ContactSearch{"a"}}, "/users/search", true},
        {R{R::RoomSearch{"a"}}, "/rooms/search", true},
        {R{R::UsernameAvailable{"abc"}}, "/users/username-available", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        if (c.scripted) h.svc().script_next("GET " + c.path, {.status = 500});
        // Clearing first makes the wait below see this case's request and not an earlier one to
        // the same path.
        h.svc().clear_log();
        h.net().rest(c.op);
        // Without this check the silence would also pass if the operation had never sent anything.
        EXPECT_TRUE(h.svc().wait_request("GET", c.path, 3s)) << "the request never reached the service";
        EXPECT_TRUE(h.gather(300ms).empty());
    }
    // gtest evaluates the streamed text only on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    // Loading the contacts is the contrast: its failure is reported to the user with the HTTP
    // status.
    h.svc().script_next("GET /contacts", {.status = 503, .body = ""});
    EXPECT_EQ(text_of(run_until<E::Error>(h, R{R::Contacts{}}).back()), "HTTP 503 Service Unavailable");
}

// A profile card waits for the profile: a failed fetch says so, quietly.
TEST(RestContacts, AFailedProfileFetchReportsWhoseItWas) {
    test::LogCapture log("net");
    NetHarness h;
    h.sign_in();
    // Failure arrives as the same event type as success, so one handler ends the wait either way.
    // The failed flag tells them apart.
    auto events = run_until<E::UserProfile>(h, R{R::UserProfile{99}});  // the service knows no such user
    ASSERT_EQ(kinds(events), (Strings{"UserProfile"}));
    const auto* got = events[0].get<E::UserProfile>();
    EXPECT_TRUE(got->failed);
    // The id of the user asked for is filled in even though no profile came back, so the result
    // can be matched to the card that is waiting.
    EXPECT_EQ(got->profile.id, 99);
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

}  // namespace
}  // namespace tarnwick::net
