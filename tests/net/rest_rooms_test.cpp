// Room and history operations against the local service: each gives its
// events in order, the friendly texts replace only bare status texts, and
// paging through a long history loses and repeats nothing.
#include <gtest/gtest.h>

#include "protocol/ids.hpp"
#include "support/peak_memory.hpp"
#include "support/rest_run.hpp"

#include <fmt/format.h>

#include <set>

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
using local_service::json;
using Strings = std::vector<std::string>;

// Line i gets the id "m-i" and a time i seconds after midnight: i = 450 is 7 * 60 + 30, so
// 00:07:30. Ids start at m-0 on each call, so a second call for the same room would repeat them.
// The room must already exist in the model.
void add_lines(local_service::Service& svc, int room, int count) {
    svc.with_model([&](local_service::Model& m) {
        auto* r = m.room(room);
        for (int i = 0; i < count; ++i)
            r->lines.push_back({fmt::format("m-{}", i), fmt::format("2026-12-01T{:02}:{:02}:{:02}Z", i / 3600, i / 60 % 60, i % 60),
                                1, fmt::format("line {}", i), std::nullopt});
    });
}

TEST(RestRooms, ListsMembersPinsAndSearch) {
    NetHarness h;
    h.sign_in();
    add_lines(h.svc(), 1, 3);
    h.svc().with_model([](local_service::Model& m) {
        m.room(1)->pins = {"m-2"};
        // Account 2 is added to the room so that the member list has a second entry whose name can
        // be checked.
        m.room(1)->members.insert(2);
    });

    auto ev = run_until<E::Rooms>(h, R{R::Rooms{}});
    ASSERT_EQ(ev.size(), 1u);
    ASSERT_EQ(ev[0].get<E::Rooms>()->rooms.size(), 1u);
    EXPECT_EQ(ev[0].get<E::Rooms>()->rooms[0].name, "General");

    auto members = test::last_of<E::RoomMembers>(h, R{R::RoomMembers{1}});
    EXPECT_EQ(members->room_id, 1);
    ASSERT_EQ(members->members.size(), 2u);
    EXPECT_EQ(members->members[1].name, "Brook Mendel");

    auto pins = test::last_of<E::RoomPins>(h, R{R::RoomPins{1}});
    ASSERT_EQ(pins->pins.size(), 1u);
    EXPECT_EQ(pins->pins[0].id, "m-2");

    // The text goes as given, leading blank included, and comes back in the event.
    auto search = test::last_of<E::HistorySearch>(h, R{R::HistorySearch{1, " 1"}});
    EXPECT_EQ(search->q, " 1");
    ASSERT_EQ(search->hits.size(), 1u);
    EXPECT_EQ(search->hits[0].message, "line 1");
    EXPECT_EQ(h.svc().wait_request("GET", "/rooms/1/history-search", 1s)->query.at("q"), " 1");
}

TEST(RestRooms, FailuresOfListsKeepTheirTextUnchanged) {
    NetHarness h;
    h.sign_in();
    // The operations are built once and passed as values, so each failure runs through the same
    // steps whatever event its success would give.
    for (auto op : {R{R::Rooms{}}, R{R::RoomMembers{1}}, R{R::RoomPins{1}}, R{R::HistorySearch{1, "x"}}}) {
        SCOPED_TRACE(op.kind.index());
        // The last branch is the fallback for whatever the tests before it did not match. An
        // operation added to the loop needs its own branch here, or the failure is scripted for an
        // endpoint it does not call.
        h.svc().script_next(op.is<R::Rooms>()            ? "GET /rooms"
                            : op.is<R::RoomMembers>()    ? "GET /rooms/1/members"
                            : op.is<R::RoomPins>()       ? "GET /rooms/1/pins"
                                                         : "GET /rooms/1/history-search",
                            {.status = 500, .body = ""});
        auto ev = run_until<E::Error>(h, op);
        EXPECT_EQ(text_of(ev.back()), "HTTP 500 Internal Server Error");
    }
}

TEST(RestRooms, AHostileReplyCostsASmallMultipleOfItsCapAtMost) {
    // "[0,0,…]": the most values a text of its size can hold.
    auto zeros = [](std::size_t bytes) {
        // Each round adds two characters, and the closing bracket needs one more, so the result
        // stays below the size asked for: 8 gives "[0,0,0]", which is 7 bytes. The cases just
        // under the cap rely on this.
        std::string out = "[0";
        while (out.size() + 3 < bytes) out += ",0";
        return out + "]";
    };
    struct Case {
        const char* what;
        local_service::Scripted reply;
        std::string text;
    };
    // The rows take three routes through the reply handling: refused for its size, parsed but of
    // the wrong shape, and refused by status. The last two bodies hold about 2.1 million numbers
    // each in just under 4 MiB.
    const std::vector<Case> cases = {
        {"over the cap", {.body = zeros(8u << 20)}, "the reply is larger than 4 MiB"},
        {"under the cap, the densest reply", {.body = zeros((4u << 20) - 64)}, "Unexpected reply: "},
        {"a refusal of the densest body", {.status = 500, .body = zeros((4u << 20) - 64)},
         "HTTP 500 Internal Server Error"},
    };
    NetHarness h;
    h.sign_in();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        h.svc().script_next("GET /rooms", c.reply);
        // Created after the reply is scripted and before the request starts, so that the growth
        // covers the operation and not the setup of the case.
        test::PeakMemory memory;
        auto ev = run_until<E::Error>(h, R{R::Rooms{}});
        // Only the start is compared, since what follows "Unexpected reply: " is the detail of the
        // parse failure. With position 0, rfind can match nowhere but at the beginning.
        EXPECT_EQ(text_of(ev.back()).rfind(c.text, 0), 0u) << text_of(ev.back());
        // The body, its decoded copy and the buffered value, with room to
        // spare: 16 times the cap. Under
        // AddressSanitizer freed memory sits in quarantine and every block
        // carries red zones, so resident memory says nothing of the program.
#ifndef __SANITIZE_ADDRESS__
        EXPECT_LT(memory.growth(), std::size_t{64} << 20);
#else
        (void)memory;
#endif
    }
}

TEST(RestRooms, CreateReportsNoticeReloadThenTheNewRoom) {
    NetHarness h;
    h.sign_in();
    // The three events come in a fixed order, and RoomCreated is last. By then the reloaded list
    // already holds the new room, so a receiver can look up the id it is told about.
    auto ev = run_until<E::RoomCreated>(h, R{R::CreateRoom{"Garden", true, std::nullopt, 12}});
    EXPECT_EQ(kinds(ev), (Strings{"Notice", "Rooms", "RoomCreated"}));
    EXPECT_EQ(text_of(ev[0]), "Created Garden.");
    // This refers into ev, so it must not be used once ev is assigned again further down.
    auto& rooms = ev[1].get<E::Rooms>()->rooms;
    ASSERT_EQ(rooms.size(), 2u);
    EXPECT_EQ(ev[2].get<E::RoomCreated>()->room_id, rooms[1].id);
    auto sent = h.svc().wait_request("POST", "/create-room", 1s);
    // The body is compared as text, so key order counts. A room without a password sends an
    // explicit null and does not leave the key out.
    EXPECT_EQ(sent->body, R"({"is_private":true,"max_capacity":12,"name":"Garden","password":null})");
    EXPECT_EQ(sent->headers.at("content-type"), "application/json");

    // A reload that fails is dropped; the new room is still announced.
    h.svc().script_next("GET /rooms", {.status = 500});
    ev = run_until<E::RoomCreated>(h, R{R::CreateRoom{"Shed", false, "pw", 0}});
    EXPECT_EQ(kinds(ev), (Strings{"Notice", "RoomCreated"}));
}

TEST(RestRooms, FriendlyTextsReplaceOnlyBareStatusTexts) {
    struct Case {
        R op;
        const char* endpoint;
        const char* friendly;
    };
    // Both kinds of invite go to the same endpoint and share one friendly text, but they are
    // separate operations, so each has its own row.
    const Case cases[] = {
        {R{R::LeaveRoom{1}}, "POST /rooms/1/leave", "Could not leave the room. Please try again."},
        {R{R::RenameRoom{1, "Y"}}, "PUT /rooms/1/name", "Could not rename the room."},
        {R{R::ClearHistory{1}}, "DELETE /rooms/1/history", "Could not clear the history."},
        {R{R::InviteByEmail{1, "z@example.test"}}, "POST /rooms/1/invite", "Could not send the invite."},
        {R{R::InviteByUsername{1, "brook"}}, "POST /rooms/1/invite", "Could not send the invite."},
    };
    NetHarness h;
    h.sign_in();
    for (auto& c : cases) {
        SCOPED_TRACE(c.endpoint);
        // Every operation fails twice with the same status. With an empty body there is only the
        // bare status text, which the friendly one replaces; with an error text in the body, the
        // service's words must come through as they are.
        h.svc().script_next(c.endpoint, {.status = 403, .body = ""});
        auto ev = run_until<E::Error>(h, c.op);
        EXPECT_EQ(kinds(ev), (Strings{"Error"}));  // nothing reloaded after a failure
        EXPECT_EQ(text_of(ev.back()), c.friendly);
        h.svc().script_next(c.endpoint, {.status = 403, .body = R"({"error":"Not yours."})"});
        EXPECT_EQ(text_of(run_until<E::Error>(h, c.op).back()), "Not yours.");
    }
    // A refused room is the dialog's to show: an event of its own.
    const R create{R::CreateRoom{"X", false, std::nullopt, 0}};
    h.svc().script_next("POST /create-room", {.status = 403, .body = ""});
    auto ev = run_until<E::RoomCreateFailed>(h, create);
    EXPECT_EQ(kinds(ev), (Strings{"RoomCreateFailed"}));
    EXPECT_EQ(text_of(ev.back()), "Failed to create room.");
    h.svc().script_next("POST /create-room", {.status = 409, .body = R"({"error":"A room with that name exists."})"});
    EXPECT_EQ(text_of(run_until<E::RoomCreateFailed>(h, create).back()), "A room with that name exists.");
    // A 200 with an empty body is not a created room.
    h.svc().script_next("POST /create-room", {.status = 200, .body = ""});
    ev = run_until<E::RoomCreateFailed>(h, create);
    EXPECT_EQ(text_of(ev.back()).rfind("Unexpected reply: ", 0), 0u) << text_of(ev.back());
    // Waits a little longer for events that could trail behind the failure, such as a "Created"
    // notice or a reloaded room list.
    EXPECT_TRUE(h.gather(200ms).empty());
}

TEST(RestRooms, InviteLeaveRenameAndClear) {
    NetHarness h;
    h.sign_in();
    add_lines(h.svc(), 1, 2);
    // The name belongs to an existing account, which joins at once, so joined is true and emailed
    // false. The unknown address further down gives the reverse.
    auto by_name = test::last_of<E::InviteSent>(h, R{R::InviteByUsername{1, "brook"}});
    EXPECT_EQ(by_name->label, "@brook");
    EXPECT_TRUE(by_name->joined);
    EXPECT_FALSE(by_name->emailed);
    EXPECT_EQ(h.svc().wait_request("POST", "/rooms/1/invite", 1s)->body, R"({"username":"brook"})");
    auto by_mail = test::last_of<E::InviteSent>(h, R{R::InviteByEmail{1, "new@else.test"}});
    EXPECT_EQ(by_mail->label, "new@else.test");
    EXPECT_FALSE(by_mail->joined);
    EXPECT_TRUE(by_mail->emailed);

    auto renamed = run_until<E::Rooms>(h, R{R::RenameRoom{1, "Hall"}});
    EXPECT_EQ(kinds(renamed), (Strings{"Rooms"}));  // no notice of its own
    EXPECT_EQ(renamed[0].get<E::Rooms>()->rooms[0].name, "Hall");

    // A successful clear sends no event at all, so its effect can be seen only in the service's
    // own model on the next line.
    EXPECT_TRUE(run_quiet(h, R{R::ClearHistory{1}}).empty());
    h.svc().with_model([](local_service::Model& m) { EXPECT_TRUE(m.room(1)->lines.empty()); });

    auto left = run_until<E::Rooms>(h, R{R::LeaveRoom{1}});
    EXPECT_EQ(kinds(left), (Strings{"Notice", "Rooms"}));
    EXPECT_EQ(text_of(left[0]), "You left the room.");
    // The room stays in the list after leaving. What changes is the membership flag, so callers
    // must not take its presence in the list for membership.
    EXPECT_FALSE(left[1].get<E::Rooms>()->rooms[0].is_member);
}

TEST(RestRooms, OlderHistoryPagesThroughEveryLineOnce) {
    NetHarness h;
    h.sign_in();
    add_lines(h.svc(), 1, 500);
    // The first 50 came with the room; page back from the oldest held.
    std::vector<protocol::ChatEntry> held;
    for (int i = 450; i < 500; ++i) {
        protocol::ChatEntry e;
        e.id = fmt::format("m-{}", i);
        held.push_back(e);
    }
    // The times are copied from the stored lines so that the id and the time sent with the first
    // page request belong to the same line.
    h.svc().with_model([&](local_service::Model& m) {
        for (size_t i = 0; i < held.size(); ++i) held[i].ts = m.room(1)->lines[450 + i].ts;
    });
    // The limit of 20 pages stops the loop if has_more never turns false. The check after the loop
    // then tells a real end of the history from hitting that limit.
    bool more = true;
    int pages = 0;
    while (more && pages < 20) {
        // The anchor points into held, and the insert below invalidates it, so it is looked up
        // afresh for each page and used only before the insert.
        auto* anchor = protocol::paging_anchor(held, [](const protocol::ChatEntry& e) { return e.id; });
        ASSERT_NE(anchor, nullptr);
        auto page = test::last_of<E::OlderRoomHistory>(h, R{R::OlderRoomHistory{1, anchor->id, anchor->ts}});
        ASSERT_TRUE(page);
        EXPECT_EQ(page->room_id, 1);
        // A page arrives oldest first and goes in whole at the front, which keeps held in time
        // order without sorting.
        held.insert(held.begin(), page->messages.begin(), page->messages.end());
        more = page->has_more;
        ++pages;
    }
    EXPECT_FALSE(more);
    ASSERT_EQ(held.size(), 500u);
    std::set<std::string> ids;
    // Position i must hold "m-i", so a gap, a repeat or a swapped page each fails at the first
    // wrong place.
    for (size_t i = 0; i < held.size(); ++i) {
        EXPECT_EQ(held[i].id, fmt::format("m-{}", i));
        ids.insert(held[i].id);
    }
    EXPECT_EQ(ids.size(), 500u);
    // The first page request starts from m-450, the oldest line held at the time. Its time has the
    // colons escaped as %3A.
    auto asked = h.svc().wait_request("GET", "/rooms/1/history", 1s);
    EXPECT_EQ(asked->target, "/rooms/1/history?before=m-450&before_ts=2026-12-01T00%3A07%3A30Z");
}

TEST(RestRooms, OlderPrivateHistoryAndItsFailure) {
    NetHarness h;
    h.sign_in();
    // Even numbers go from account 1 to account 2 and odd numbers the other way, so the recipient
    // of a message follows from its number.
    h.svc().with_model([](local_service::Model& m) {
        for (int i = 0; i < 60; ++i)
            m.private_messages.push_back({fmt::format("p-{}", i), fmt::format("2026-12-02T10:{:02}:00Z", i), i % 2 ? 2 : 1,
                                          i % 2 ? 1 : 2, fmt::format("pm {}", i), std::nullopt});
    });
    // Before p-55 there are 55 messages, p-0 to p-54. A page takes the newest 50 of them, p-5 to
    // p-54, and the five left over make has_more true.
    auto page = test::last_of<E::OlderPmHistory>(h, R{R::OlderPmHistory{"db-2", "p-55", "2026-12-02T10:55:00Z"}});
    EXPECT_EQ(page->peer, "db-2");
    ASSERT_EQ(page->messages.size(), 50u);
    EXPECT_EQ(page->messages.front().id, "p-5");
    EXPECT_EQ(page->messages.back().id, "p-54");
    EXPECT_EQ(page->messages.front().recipient_id, "db-1");  // p-5 came from brook
    EXPECT_EQ(page->messages.back().recipient_id, "db-2");
    EXPECT_TRUE(page->has_more);

    // The two histories share one failure event and send no Error beside it. The time "t" is no
    // real timestamp, which does not matter because the scripted 502 answers in place of the
    // route.
    for (auto op : {R{R::OlderPmHistory{"db-2", "p-1", "t"}}, R{R::OlderRoomHistory{1, "m-1", "t"}}}) {
        h.svc().script_next(op.is<R::OlderPmHistory>() ? "GET /pm/db-2/history" : "GET /rooms/1/history",
                            {.status = 502});
        auto ev = run_until<E::OlderHistoryFailed>(h, op);
        EXPECT_EQ(kinds(ev), (Strings{"OlderHistoryFailed"}));
    }
}

}  // namespace
}  // namespace tarnwick::net
