// Private-conversation reactions and the arrival of private messages: unread
// counts, notifications and read marks, the confirmation of an own message,
// history pages, unread summaries, refused sends and call-log lines.
#include <gtest/gtest.h>

#include "support/app_harness.hpp"

namespace tarnwick::app {
namespace {

using M = protocol::ServerMessage;
using test::AppHarness;
using test::SignedIn;
using test::ids_of;
using Strings = std::vector<std::string>;

// Each case builds its own harness, because the sound count, the sent requests and the recorded
// commands would otherwise add up from one case to the next.
TEST(IncomingPm, LookingMarksReadOtherwiseCountsAndNotifies) {
    struct Case {
        const char* what;
        View view;
        bool focused;
        bool hidden;
        std::uint32_t unread;
        Strings sent;
        Strings notes;
        int attention;
    };
    // A message counts as read when three things hold together: its conversation is the view, the
    // window has focus, and the app is not hidden. Each of the last three rows breaks exactly one
    // of them, and each then expects one unread, one notification and one call for attention
    // instead of the read mark.
    const std::vector<Case> cases = {
        {"open and focused", View::pm_of("db-2"), true, false, 0, {"Ws:MarkPrivateRead:db-2"}, {}, 0},
        {"open, hidden to the tray", View::pm_of("db-2"), true, true, 1, {}, {"Brook | hello"}, 1},
        {"open, window unfocused", View::pm_of("db-2"), false, false, 1, {}, {"Brook | hello"}, 1},
        {"another conversation", View::pm_of("db-3"), true, false, 1, {}, {"Brook | hello"}, 1},
    };
    for (const auto& c : cases) {
        AppHarness f{SignedIn::ada};
        Contact brook;
        brook.peer_id = "db-2";
        brook.name = "Brook";
        f.app.contacts = {brook};
        f.app.view = c.view;
        f.ctx.has_focus = c.focused;
        f.app.hidden = c.hidden;
        f.server(M::UserPrivateMessage{"db-2", "p-1", "hello", "2026-12-20T09:00:00+00:00", std::nullopt});
        EXPECT_EQ(f.app.contacts[0].unread, c.unread) << c.what;
        EXPECT_EQ(f.sent(), c.sent) << c.what;
        EXPECT_EQ(f.posted(), c.notes) << c.what;
        // Counting the one command, instead of comparing the whole list, keeps this check
        // independent of other commands the window may have been given.
        EXPECT_EQ(std::count(f.ctx.commands.begin(), f.ctx.commands.end(), "attention"), c.attention) << c.what;
        EXPECT_EQ(f.sounds, 1) << c.what << ": the sound plays in every case";
        // This has to be an assertion that stops the test, since the next line binds a reference
        // to the first element.
        ASSERT_EQ(f.app.pm_msgs["db-2"].size(), 1u);
        const Msg& m = f.app.pm_msgs["db-2"][0];
        EXPECT_EQ(m.sender_name, "Brook");
        EXPECT_EQ(m.ts, "2026-12-20T09:00:00+00:00");
        EXPECT_FALSE(m.mine);
        EXPECT_EQ(f.app.contacts[0].preview, "hello");
    }
}

// The muted sender leaves no trace at all: no message list, no contact, no sound. The second half
// follows one unknown sender through two blank texts, where the contact's preview depends on
// whether files came along.
TEST(IncomingPm, MutedSendersAreDroppedAndBlankTextsKeepOrMakePreviews) {
    AppHarness f{SignedIn::ada};
    f.app.muted.insert("db-9");
    f.server(M::UserPrivateMessage{"db-9", "p-1", "hi", std::nullopt, std::nullopt});
    EXPECT_TRUE(f.app.pm_msgs.empty());
    EXPECT_TRUE(f.app.contacts.empty());
    EXPECT_EQ(f.sounds, 0);

    protocol::FileRef a, b;
    a.filename = "a.png";
    b.filename = "b.pdf";
    // The text is a single space, which counts as blank, so the preview is built from the file
    // names joined with a comma: "a.png, b.pdf".
    f.server(M::UserPrivateFile{"db-2", "p-2", {a, b}, " ", std::nullopt, std::nullopt});
    EXPECT_EQ(f.app.contact_mut("db-2").preview, "a.png, b.pdf");
    EXPECT_FALSE(f.app.pm_msgs["db-2"][0].ts.empty()) << "no time given: stamped now";
    // Blank text and no files give nothing to show, so the earlier preview stays. The message
    // still counts: one unread for p-2 and one for p-3 make the 2 expected below.
    f.server(M::UserPrivateMessage{"db-2", "p-3", "  ", std::nullopt, std::nullopt});
    EXPECT_EQ(f.app.contact_mut("db-2").preview, "a.png, b.pdf");
    EXPECT_EQ(f.app.contact_mut("db-2").unread, 2u);
    // Neither push carried a name and the sender was not in the contacts, so the new entry holds
    // the placeholder name.
    EXPECT_EQ(f.app.contact_mut("db-2").name, "Loading...");
}

// Builds the confirmation of an own message with the fixed text "mine" and no files. An empty time
// is a valid input, which the app replaces with the current time.
M::PrivateMessageSent sent_push(std::string to, std::string id, std::string ts) {
    return M::PrivateMessageSent{std::move(to), std::move(id), "mine", {}, std::move(ts), std::nullopt};
}

TEST(OwnPmConfirmation, TheLocalCopyIsNotRepeated) {
    AppHarness f{SignedIn::ada};
    // The partner is both marked open and on view here. The next test sets neither, and there the
    // same push stores no line.
    f.app.pm_open.insert("db-2");
    f.app.view = View::pm_of("db-2");
    Msg local = test::line("d-1-1", "mine");
    local.mine = true;
    f.app.pm_msgs["db-2"] = {local};
    // The confirmation carries the id of the local copy, and that id is what keeps the line from
    // being added again. The contact still takes its time and preview from the push.
    f.server(sent_push("db-2", "d-1-1", "2026-12-20T09:00:00+00:00"));
    EXPECT_EQ(ids_of(f.app.pm_msgs["db-2"]), Strings{"d-1-1"});
    EXPECT_EQ(f.app.contact_mut("db-2").last_ts, "2026-12-20T09:00:00+00:00");
    EXPECT_EQ(f.app.contact_mut("db-2").preview, "mine");

    // No local line has the id d-1-2, so this one is appended. The push has no sender fields, so
    // name and role come from the signed-in user.
    f.server(sent_push("db-2", "d-1-2", "2026-12-20T09:01:00+00:00"));  // sent from another device
    ASSERT_EQ(f.app.pm_msgs["db-2"].size(), 2u);
    const Msg& other = f.app.pm_msgs["db-2"][1];
    EXPECT_TRUE(other.mine);
    EXPECT_EQ(other.sender_name, "Ada");
    EXPECT_EQ(other.sender_role, "admin");
    EXPECT_EQ(other.ts, "2026-12-20T09:01:00+00:00");
    EXPECT_TRUE(f.app.jump_bottom);
}

TEST(OwnPmConfirmation, ANeverOpenedPartnerGetsOnlyPreviewAndTime) {
    AppHarness f{SignedIn::ada};
    Contact early;
    early.peer_id = "db-5";
    // Times are compared as text, which works because this format puts the year first. An empty
    // time stored as it came would sort before this one and leave db-5 in front.
    early.last_ts = "2026-01-01T00:00:00+00:00";
    f.app.contacts = {early};
    f.server(sent_push("db-2", "d-1-1", ""));
    EXPECT_TRUE(f.app.pm_msgs.empty());
    EXPECT_EQ(f.app.contacts[0].peer_id, "db-2") << "re-sorted: the new time is the latest";
    EXPECT_GT(f.app.contacts[0].last_ts, "2026-01-01") << "an empty time means now";
}

TEST(PmHistoryPush, OpenConversationGetsPageFlagsAndUnreadLine) {
    AppHarness f{SignedIn::ada};
    f.app.view = View::pm_of("db-2");
    // One unread message is counted back from the end of the page a, b, c, so the unread line
    // lands on c.
    f.app.unread_on_open = 1;
    f.app.pm_loading.insert("db-2");
    // The first flag tells whether the partner may be messaged: false puts them in no_dm. The
    // second tells whether older entries exist and goes to pm_more.
    f.server(M::PrivateHistory{"db-2", {test::pm_entry("a"), test::pm_entry("b", "db-1", "db-2"), test::pm_entry("c")},
                               false, true});
    EXPECT_EQ(ids_of(f.app.pm_msgs["db-2"]), (Strings{"a", "b", "c"}));
    EXPECT_TRUE(f.app.pm_msgs["db-2"][1].mine);
    EXPECT_TRUE(f.app.no_dm.count("db-2"));
    EXPECT_TRUE(f.app.pm_more["db-2"]);
    EXPECT_FALSE(f.app.pm_loading.count("db-2"));
    ASSERT_TRUE(f.app.unread_line);
    EXPECT_EQ(f.app.unread_line->second, "c");
    EXPECT_EQ(f.app.settle_frames, 3);

    // An empty page still updates the flags: permission now comes back as true and takes the
    // partner out of no_dm again.
    f.server(M::PrivateHistory{"db-2", {}, true, false});
    EXPECT_FALSE(f.app.no_dm.count("db-2"));
}

TEST(PmHistoryPush, AClosedConversationStoresThePageWithoutUnreadLine) {
    AppHarness f{SignedIn::ada};
    f.app.unread_on_open = 2;
    f.server(M::PrivateHistory{"db-2", {test::pm_entry("a")}, true, true});
    EXPECT_EQ(f.app.pm_msgs["db-2"].size(), 1u);
    EXPECT_TRUE(f.app.pm_more["db-2"]);
    EXPECT_TRUE(f.app.jump_bottom);
    EXPECT_FALSE(f.app.unread_line);
    // The count belongs to the conversation on view, so a page for another one must leave it at 2
    // and not use it up.
    EXPECT_EQ(f.app.unread_on_open, 2u);
}

TEST(PmHistoryPush, AfterAReconnectionAnOverlappingPageMerges) {
    AppHarness f{SignedIn::ada};
    f.app.view = View::pm_of("db-2");
    // This marks the view as one being restored after a reconnection, and the page that arrives
    // uses it up. With it set, the page is joined to the loaded lines: a, b and b, c overlap at b
    // and give a, b, c.
    f.app.open_after_join = View::pm_of("db-2");
    f.app.pm_msgs["db-2"] = test::lines({"a", "b"});
    f.app.pm_more["db-2"] = true;
    f.server(M::PrivateHistory{"db-2", {test::pm_entry("b"), test::pm_entry("c")}, true, false});
    EXPECT_EQ(ids_of(f.app.pm_msgs["db-2"]), (Strings{"a", "b", "c"}));
    // The merged list keeps its earlier flag, although the page itself said false.
    EXPECT_TRUE(f.app.pm_more["db-2"]);
    EXPECT_FALSE(f.app.open_after_join);
}

// A line sent before the first page came back is not in that page; it stays
// in the list, once, until and after its confirmation.
TEST(PmHistoryPush, ALineSentBeforeThePageCameBackStaysInTheList) {
    // Both shapes of the first page are tried: an empty one, and one with an older entry, which
    // must end up in front of the waiting line.
    for (bool with_older : {false, true}) {
        AppHarness f{SignedIn::ada};
        f.app.conn = ConnState::Connected;
        f.app.open_pm("db-2");
        f.app.composer_text = "are you in?";
        f.app.submit();
        ASSERT_EQ(f.app.pm_msgs["db-2"].size(), 1u);
        // The id is made during submit, so it is read back here. The confirmation below must carry
        // the same one to match.
        const std::string id = f.app.pm_msgs["db-2"][0].id;
        std::vector<protocol::PmEntry> page;
        if (with_older) page.push_back(test::pm_entry("p-1"));
        f.server(M::PrivateHistory{"db-2", page, true, false});
        Strings want = with_older ? Strings{"p-1", id} : Strings{id};
        EXPECT_EQ(ids_of(f.app.pm_msgs["db-2"]), want) << with_older;
        f.server(M::PrivateMessageSent{"db-2", id, "are you in?", {}, "", std::nullopt});
        EXPECT_EQ(ids_of(f.app.pm_msgs["db-2"]), want) << with_older << ": confirmed, still once";
        // The page is the same as before, but the result differs: an unconfirmed line survives a
        // page that lacks it, while a confirmed one is dropped.
        f.server(M::PrivateHistory{"db-2", page, true, false});
        EXPECT_EQ(ids_of(f.app.pm_msgs["db-2"]), with_older ? Strings{"p-1"} : Strings{})
            << with_older << ": once confirmed, the service's page is the whole truth";
    }
}

TEST(UnreadSummaries, CreateAndUpdatePartnersThenSort) {
    AppHarness f{SignedIn::ada};
    f.server(M::UnreadPrivateNotifications{{
        protocol::UnreadPmItem{"db-2", "Brook", "member", 3, "see you", "2026-12-20T09:00:00+00:00"},
        protocol::UnreadPmItem{"db-3", "Cyrus", "", 1, "later", "2026-12-21T09:00:00+00:00"},
    }});
    ASSERT_EQ(f.app.contacts.size(), 2u);
    // Cyrus was listed second but has the later time, 21 December against 20 December, so sorting
    // puts him first and Brook at index 1.
    EXPECT_EQ(f.app.contacts[0].name, "Cyrus");
    EXPECT_EQ(f.app.contacts[1].unread, 3u);
    EXPECT_EQ(f.app.contacts[1].preview, "see you");
    // Reading clears the count without moving the contact, so Brook is still found at index 1.
    f.server(M::PrivateRead{"db-2"});
    EXPECT_EQ(f.app.contacts[1].unread, 0u);
}

TEST(RefusedSends, EachReasonGivesItsNotice) {
    struct Case {
        std::string reason;
        View view;
        std::string notice;
        Strings sent;
        bool no_dm;
    };
    const std::string contacts_only = "You can message people in your contacts, or who share a private room with you.";
    // The push is given just a reason, so the partner is taken from the view. With a conversation
    // open, not_a_contact marks that partner and reloads the history; from home the same reason
    // gives the notice alone. An unknown reason falls back to the general wording.
    const std::vector<Case> cases = {
        {"rate_limited", View::pm_of("db-2"), "Sending too fast — message was not sent. (error)", {}, false},
        {"not_a_contact", View::pm_of("db-2"), contacts_only + " (error)", {"Ws:GetPrivateHistory:db-2"}, true},
        {"not_a_contact", View::home(), contacts_only + " (error)", {}, false},
        {"something_else", View::room_of(1), "Message was not sent. (error)", {}, false},
    };
    for (const auto& c : cases) {
        AppHarness f{SignedIn::ada};
        f.app.view = c.view;
        f.server(M::SendRejected{c.reason});
        EXPECT_EQ(f.notice(), c.notice) << c.reason;
        EXPECT_EQ(f.sent(), c.sent) << c.reason;
        EXPECT_EQ(f.app.no_dm.count("db-2") == 1, c.no_dm) << c.reason;
    }
}

TEST(CallLog, LinesJoinOnlyAnnouncedConversations) {
    AppHarness f{SignedIn::ada};
    // The entry runs from db-1, the signed-in user, to db-2. It is therefore an own line, and the
    // unread count stays 0 at the end.
    auto entry = test::pm_entry("call-1", "db-1", "db-2");
    entry.msg_type = "call";
    f.server(M::CallLogged{entry});
    EXPECT_TRUE(f.app.pm_msgs.empty());
    EXPECT_EQ(f.app.contact_mut("db-2").preview, "text of call-1");
    f.app.pm_open.insert("db-2");
    // The same entry can be pushed again because the first push stored no line, just the preview.
    // Now that the partner is in pm_open, it joins the list.
    f.server(M::CallLogged{entry});
    ASSERT_EQ(f.app.pm_msgs["db-2"].size(), 1u);
    EXPECT_TRUE(f.app.pm_msgs["db-2"][0].call_log);
    EXPECT_EQ(f.app.contact_mut("db-2").unread, 0u);
}

TEST(PmChanges, EditsDeletionsAndReactionsOfLoadedLines) {
    AppHarness f{SignedIn::ada};
    f.app.pm_msgs["db-2"] = test::lines({"a", "b"});
    f.server(M::PrivateMessageEdited{"db-2", "a", "new"});
    f.server(M::PrivateMessageDeleted{"db-2", "b"});
    // The id "a" does exist, but under db-2. The edit must look in the named conversation and must
    // not create a list for db-7.
    f.server(M::PrivateMessageEdited{"db-7", "a", "ignored"});
    protocol::Reaction r;
    r.emoji = "👍";
    f.server(M::PrivateReactionUpdate{"db-2", "a", {r}});
    EXPECT_EQ(f.app.pm_msgs["db-2"][0].text, "new");
    EXPECT_EQ(f.app.pm_msgs["db-2"][0].reactions.size(), 1u);
    // A deleted line keeps its place in the list and is merely flagged, so index 1 is still valid.
    EXPECT_TRUE(f.app.pm_msgs["db-2"][1].deleted);
    // Asking with count matters here, since the index operator would itself create the missing
    // entry.
    EXPECT_EQ(f.app.pm_msgs.count("db-7"), 0u);
}

}  // namespace
}  // namespace tarnwick::app
