// Sending and editing: the composer's refusals, room and private sends with
// their local copy, files going up (and the text given back when they
// don't), typing signals, edits, reactions, mutes, mentions, recent emoji
// and the save dialogs.
#include <gtest/gtest.h>

#include <regex>

#include "support/app_harness.hpp"
#include "support/fake_dialogs.hpp"

namespace tarnwick::app {
namespace {

using namespace std::chrono_literals;
using CM = protocol::ClientMessage;
using Strings = std::vector<std::string>;

// The app runs without a service here: commands are recorded instead of sent, and answers are fed
// in by hand with apply().
struct Sending : ::testing::Test {
    test::AppHarness h;

    // The state a send needs: connected, with an own id, and a room open. Tests change only what
    // they are about.
    Sending() {
        h.app.conn = ConnState::Connected;
        h.app.my_id = "db-1";
        h.app.view = View::room_of(4);
    }
    // The live messages sent since the last call, in order.
    std::vector<CM> ws() {
        std::vector<CM> out;
        for (auto& c : h.net.sent())
            if (auto* w = std::get_if<net::NetCommand::Ws>(&c.kind)) out.push_back(w->message);
        return out;
    }
    // This reads the same record as ws(), and each of them empties it whole. Calling one throws
    // away the commands that the other would have returned, so a test asks for the kind it needs
    // first.
    std::vector<net::Rest> rest() {
        std::vector<net::Rest> out;
        for (auto& c : h.net.sent())
            if (auto* r = std::get_if<net::NetCommand::Rest>(&c.kind)) out.push_back(r->op);
        return out;
    }
    // Puts the files straight into the tray, past attach() and its checks. Calling it again adds
    // two more to whatever is there.
    void attach_two() {
        for (const char* name : {"a.txt", "b.txt"})
            h.app.attachments.push_back(Attachment{net::Picked{net::Picked::Memory{name, "text/plain", "x"}}, {}, 0});
    }
    // An empty text stands for no notice. It reads the notice as left by the action, before a pass
    // of logic() has made a toast of it.
    std::string notice() const { return h.app.pending_notice ? h.app.pending_notice->text : std::string(); }
};

TEST_F(Sending, SubmitRefusesWhileMutedOrNotConnectedAndKeepsTheComposer) {
    struct Case {
        const char* what;
        ConnState conn;
        bool muted_partner;
        std::string text;
    } cases[] = {
        {"muted partner", ConnState::Connected, true, "This user is muted — they will not receive your message."},
        {"connecting", ConnState::Connecting, false, "Not connected to server yet."},
        {"offline", ConnState::Offline, false, "Not connected – message not sent."},
        {"dropped", ConnState::Disconnected, false, "Not connected – message not sent."},
    };
    for (const auto& c : cases) {
        // A private conversation is open in all the cases, since muting concerns its partner; the
        // other cases differ only in the connection.
        h.app.view = View::pm_of("db-2");
        h.app.muted.clear();
        if (c.muted_partner) h.app.muted.insert("db-2");
        h.app.conn = c.conn;
        h.app.composer_text = " hi ";
        h.app.reply_to = protocol::ReplyRef{"m-1", "Brook", "before"};
        attach_two();
        h.app.submit();
        EXPECT_EQ(notice(), c.text) << c.what;
        EXPECT_TRUE(h.app.pending_notice->error) << c.what;
        EXPECT_EQ(h.app.composer_text, " hi ") << c.what;
        EXPECT_TRUE(h.app.reply_to) << c.what;
        EXPECT_EQ(h.app.attachments.size(), 2u) << c.what;
        EXPECT_TRUE(h.net.sent().empty()) << c.what;
        // The refusal kept both files, so without this the next round would start with four.
        h.app.attachments.clear();
    }
    // Unmuting lets the message go.
    h.app.conn = ConnState::Connected;
    h.app.muted.insert("db-2");
    h.app.submit();
    EXPECT_TRUE(ws().empty());
    h.app.toggle_mute_user("db-2");
    // Unmuting is itself told to the service. Reading the record here drops that message, so the
    // count below covers the chat alone. The text being sent is still " hi ", kept through all the
    // refusals.
    ws();
    h.app.submit();
    auto sent = ws();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].get_if<CM::PrivateChat>());
}

TEST_F(Sending, ARoomMessageIsSentTrimmedAndShownOnlyWhenItComesBack) {
    h.app.composer_text = "   ";
    h.app.submit();
    EXPECT_EQ(h.app.composer_text, "   ") << "blanks alone do nothing";
    EXPECT_TRUE(ws().empty());

    h.app.composer_text = "  hello  ";
    h.app.reply_to = protocol::ReplyRef{"m-7", "Brook", "earlier"};
    h.app.submit();
    auto sent = ws();
    ASSERT_EQ(sent.size(), 1u);
    // Only the id of the message replied to travels, not its author or text.
    EXPECT_EQ(sent[0], (CM{CM::Chat{"hello", std::string("m-7")}}));
    EXPECT_TRUE(h.app.composer_text.empty());
    EXPECT_FALSE(h.app.reply_to);
    // No local copy is made in a room, unlike in a private conversation; the line appears when the
    // service sends the message back.
    EXPECT_TRUE(h.app.room_msgs.empty());
}

TEST_F(Sending, APrivateMessageIsShownAtOnceUnderADistinctClientId) {
    h.app.view = View::pm_of("db-2");
    // Cyrus comes first and has the later date, so Brook reaches the top only through the messages
    // sent here.
    h.app.contacts.push_back(Contact{"db-3", "Cyrus", "", std::nullopt, "", "2021-01-01T00:00:00Z", 0});
    h.app.contacts.push_back(Contact{"db-2", "Brook", "", std::nullopt, "", "2020-01-01T00:00:00Z", 0});
    for (const char* text : {"one", "two"}) {
        h.app.composer_text = text;
        h.app.submit();
    }
    auto sent = ws();
    ASSERT_EQ(sent.size(), 2u);
    auto* first = sent[0].get_if<CM::PrivateChat>();
    auto* second = sent[1].get_if<CM::PrivateChat>();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->to, "db-2");
    ASSERT_TRUE(first->id && second->id);
    // The line is shown before the service has answered, so the client has to make the id itself.
    // The copy in the list carries the same one, which lets later edits and reactions name the
    // message on both sides.
    EXPECT_TRUE(std::regex_match(*first->id, std::regex(R"(d-\d+-1)"))) << *first->id;
    EXPECT_NE(*first->id, *second->id);
    const auto& list = h.app.pm_msgs["db-2"];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, *first->id);
    EXPECT_EQ(list[0].sender_name, "You") << "no profile loaded";
    EXPECT_EQ(list[0].sender_id, "db-1");
    EXPECT_TRUE(list[0].mine);
    EXPECT_EQ(h.app.contacts[0].peer_id, "db-2") << "the partner moves to the top";
    EXPECT_EQ(h.app.contacts[0].preview, "two");
    EXPECT_TRUE(h.app.jump_bottom);
}

TEST_F(Sending, FilesGoUpInOneUploadWithTheTextAndNoLocalCopyYet) {
    h.app.view = View::pm_of("db-2");
    attach_two();
    h.app.composer_text = " look ";
    h.app.reply_to = protocol::ReplyRef{"m-1", "Brook", "q"};
    h.app.submit();
    // Two files and their text make one request, so the partner gets one message and not two.
    auto ops = rest();
    ASSERT_EQ(ops.size(), 1u);
    auto* up = std::get_if<net::Rest::Upload>(&ops[0].kind);
    ASSERT_TRUE(up);
    ASSERT_EQ(up->files.size(), 2u);
    EXPECT_EQ(up->files[1].name(), "b.txt");
    EXPECT_EQ(up->to, (net::UploadTarget{net::UploadTarget::Pm{"db-2"}}));
    EXPECT_EQ(up->text, "look");
    EXPECT_EQ(up->reply_to, "m-1");
    EXPECT_EQ(h.app.uploads, 2u);
    ASSERT_TRUE(h.app.upload_caption);
    // The caption keeps the text while the files go up, since the composer is already empty.
    // Success uses it for the local copy, failure to fill the composer again.
    EXPECT_EQ(std::get<1>(*h.app.upload_caption), "look");
    EXPECT_TRUE(h.app.attachments.empty());
    EXPECT_TRUE(h.app.composer_text.empty());
    EXPECT_FALSE(h.app.reply_to);
    // The copy has to wait for the upload's answer, which brings the stored files it refers to.
    EXPECT_TRUE(h.app.pm_msgs["db-2"].empty());

    // In a room, with no text: the upload carries none.
    h.app.view = View::room_of(4);
    attach_two();
    h.app.submit();
    ops = rest();
    ASSERT_EQ(ops.size(), 1u);
    up = std::get_if<net::Rest::Upload>(&ops[0].kind);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->to, (net::UploadTarget{net::UploadTarget::Room{4}}));
    // With nothing typed the text is absent, not an empty string.
    EXPECT_FALSE(up->text);
}

TEST_F(Sending, WhenTheFilesDontGoUpTheTypedTextComesBack) {
    h.app.view = View::pm_of("db-2");
    attach_two();
    h.app.composer_text = "see attached ";
    h.app.reply_to = protocol::ReplyRef{"m-1", "Brook", "q"};
    h.app.submit();
    h.apply(net::NetEvent{net::NetEvent::UploadFailed{"Upload failed: Payload Too Large"}});
    // The text comes back as it was typed, with its blank at the end, although the upload carried
    // it trimmed.
    EXPECT_EQ(h.app.composer_text, "see attached ");
    ASSERT_TRUE(h.app.reply_to);
    EXPECT_EQ(h.app.reply_to->id, "m-1");
    EXPECT_EQ(h.app.uploads, 0u);
    EXPECT_EQ(h.toast(), "Upload failed: Payload Too Large");

    // Text typed meanwhile is not overwritten, and a success gives nothing back.
    attach_two();
    // The two refused files returned to the tray as well, so this send carries four. That makes no
    // difference to what is checked here, the text.
    h.app.submit();
    h.app.composer_text = "new words";
    h.apply(net::NetEvent{net::NetEvent::UploadFailed{"Upload failed."}});
    EXPECT_EQ(h.app.composer_text, "new words");
    h.app.composer_text = "caption";
    attach_two();
    h.app.submit();
    h.apply(net::NetEvent{net::NetEvent::Uploaded{}});
    EXPECT_TRUE(h.app.composer_text.empty());
    // The success before this ended the upload, so a failure arriving now has no text left to give
    // back.
    h.apply(net::NetEvent{net::NetEvent::UploadFailed{"something else"}});
    EXPECT_TRUE(h.app.composer_text.empty());

    // Nor does it land in another conversation opened meanwhile.
    h.app.composer_text = "for brook";
    attach_two();
    h.app.submit();
    // The view changes between the send and its failure. The text was meant for Brook, so it must
    // not turn up in the composer for db-3.
    h.app.view = View::pm_of("db-3");
    h.apply(net::NetEvent{net::NetEvent::UploadFailed{"Upload failed."}});
    EXPECT_TRUE(h.app.composer_text.empty());
}

TEST_F(Sending, RefusedFilesStayInTheTrayWithTheFailuresTextUntilSentOrRemoved) {
    // Gives each file's name in tray order, followed by the reason if it was refused, so one
    // comparison covers both order and marks.
    auto names = [&] {
        std::vector<std::string> out;
        for (auto& a : h.app.attachments) out.push_back(a.file.name() + (a.refused.empty() ? "" : " | " + a.refused));
        return out;
    };
    h.app.view = View::pm_of("db-2");
    attach_two();
    h.app.submit();
    EXPECT_TRUE(h.app.attachments.empty()) << "the tray is free while they go up";
    h.app.attach(h.ctx, net::Picked{net::Picked::Memory{"c.txt", "text/plain", "x"}});
    // The index counts from zero within the files of that upload: 1 is b.txt, so a.txt returns
    // unmarked. Both go in front of c.txt, which was attached while they were on their way.
    h.apply(net::NetEvent{net::NetEvent::UploadFailed{"b.txt is too large", 1}});
    EXPECT_EQ(names(), (std::vector<std::string>{"a.txt", "b.txt | b.txt is too large", "c.txt"}));

    // Sent again, the text goes with the send; refused as a whole, every file carries it.
    h.app.submit();
    // Without an index the failure concerns the whole upload, and its text replaces the reason
    // b.txt had from the time before.
    h.apply(net::NetEvent{net::NetEvent::UploadFailed{"Not connected"}});
    EXPECT_EQ(names(), (std::vector<std::string>{"a.txt | Not connected", "b.txt | Not connected",
                                                 "c.txt | Not connected"}));
    h.app.submit();
    h.apply(net::NetEvent{net::NetEvent::Uploaded{}});
    EXPECT_TRUE(h.app.attachments.empty());

    // A full tray keeps the refused files first and drops what no longer fits.
    attach_two();
    h.app.submit();
    // Ten files fill the tray while two are on their way. When those come back there are twelve
    // for ten places: a.txt, b.txt and n0 to n7 stay, n8 and n9 are dropped.
    for (int i = 0; i < 10; ++i)
        h.app.attachments.push_back(
            Attachment{net::Picked{net::Picked::Memory{"n" + std::to_string(i), "text/plain", "x"}}, {}, 0});
    h.apply(net::NetEvent{net::NetEvent::UploadFailed{"a.txt is too large", 0}});
    ASSERT_EQ(h.app.attachments.size(), 10u);
    EXPECT_EQ(names().front(), "a.txt | a.txt is too large");
    EXPECT_EQ(names().back(), "n7");

    // Refused after the user went to another conversation: that one's tray is left alone.
    h.app.attachments.clear();
    attach_two();
    h.app.submit();
    h.app.view = View::pm_of("db-3");
    h.apply(net::NetEvent{net::NetEvent::UploadFailed{"a.txt is too large", 0}});
    EXPECT_TRUE(h.app.attachments.empty());
}

TEST_F(Sending, AnotherRequestsFailureLeavesAnUploadOnItsWay) {
    h.app.view = View::pm_of("db-2");
    attach_two();
    h.app.composer_text = "see attached";
    h.app.submit();
    // A general error says nothing about the upload, so it only shows a toast. Were it taken for
    // the upload's failure, the text would return to the composer while the files might still
    // arrive, and could be sent twice.
    h.apply(net::NetEvent{net::NetEvent::Error{"HTTP 500 Internal Server Error"}});
    EXPECT_EQ(h.toast(), "HTTP 500 Internal Server Error");
    EXPECT_TRUE(h.app.composer_text.empty()) << "the text is still on its way with the files";
    EXPECT_EQ(h.app.uploads, 2u);
    ASSERT_TRUE(h.app.upload_caption);
    EXPECT_EQ(std::get<1>(*h.app.upload_caption), "see attached");

    protocol::FileRef first, second;
    first.id = 1;
    second.id = 2;
    // The answer carries only the stored files; text and partner come from what was kept at the
    // send.
    h.apply(net::NetEvent{net::NetEvent::Uploaded{{first, second}}});
    EXPECT_EQ(h.toast(), "Sent 2 files.");
    ASSERT_EQ(h.app.pm_msgs["db-2"].size(), 1u);
    EXPECT_EQ(h.app.pm_msgs["db-2"][0].text, "see attached");
    EXPECT_TRUE(h.app.composer_text.empty());
}

TEST_F(Sending, AFileMessageShowsOnceWhicheverOfItsTwoAnswersComesFirst) {
    using M = protocol::ServerMessage;
    protocol::FileRef stored;
    stored.id = 31;
    stored.filename = "a.txt";
    // The upload's answer and the live confirmation travel separately, so either can be first. The
    // first one adds the line and the second must find it there instead of adding another.
    for (bool confirmed_first : {false, true}) {
        // A new app for each order, so the first round's message cannot be counted in the second.
        test::AppHarness fresh;
        App& app = fresh.app;
        app.conn = ConnState::Connected;
        app.my_id = "db-1";
        app.open_pm("db-2");
        app.attachments.push_back(Attachment{net::Picked{net::Picked::Memory{"a.txt", "text/plain", "x"}}, {}, 0});
        app.composer_text = "here";
        app.submit();
        // This is the answer that brings the message's id. If the upload's answer came first, the
        // line is already shown without it and has to take it over now.
        M confirmation{M::PrivateMessageSent{"db-2", "p-9", "here", {stored}, "2026-01-01T10:00:00Z", std::nullopt}};
        if (confirmed_first) app.handle_server(fresh.ctx, confirmation);
        fresh.apply(net::NetEvent{net::NetEvent::Uploaded{{stored}}});
        if (!confirmed_first) app.handle_server(fresh.ctx, confirmation);
        const auto& list = app.pm_msgs["db-2"];
        ASSERT_EQ(list.size(), 1u) << (confirmed_first ? "confirmed first" : "uploaded first");
        EXPECT_EQ(list[0].id, "p-9") << "the service's id, so later edits and reactions find it";
        EXPECT_EQ(list[0].files.size(), 1u);
    }
}

TEST_F(Sending, TypingIsSignalledAtMostOncePerThreeSecondsPerConversation) {
    h.app.composer_text = "h";
    TimePoint t0 = TimePoint(1h);
    for (int i = 0; i < 10; ++i) h.app.note_typing(t0 + i * 290ms);  // up to 2.61 s
    // One millisecond short of the three seconds. All the calls so far make a single signal, the
    // one at t0.
    h.app.note_typing(t0 + 2999ms);
    EXPECT_EQ(ws().size(), 1u);
    // Exactly three seconds are enough. They count from the last signal, not from the last key, or
    // the key a millisecond earlier would have held this one back and steady typing would go
    // unseen.
    h.app.note_typing(t0 + 3000ms);
    auto sent = ws();
    ASSERT_EQ(sent.size(), 1u);
    // No partner means the open room; a private conversation names its partner.
    EXPECT_EQ(sent[0], (CM{CM::Typing{std::nullopt}}));

    h.app.view = View::pm_of("db-2");  // another conversation: at once
    h.app.note_typing(t0 + 3100ms);
    sent = ws();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (CM{CM::Typing{std::string("db-2")}}));

    struct Quiet {
        const char* what;
        std::function<void(App&)> set;
    } quiet[] = {
        {"blank text", [](App& a) { a.composer_text = "  "; }},
        {"not connected", [](App& a) { a.conn = ConnState::Disconnected; }},
        {"home", [](App& a) { a.view = View::home(); }},
    };
    for (const auto& q : quiet) {
        // Each case gets a new app that would signal at once, being connected, in a room and with
        // text. The one condition changed by set() is then the only cause of the silence, not a
        // signal sent shortly before.
        test::AppHarness other;
        other.app.conn = ConnState::Connected;
        other.app.view = View::room_of(1);
        other.app.composer_text = "x";
        q.set(other.app);
        other.app.note_typing(t0);
        EXPECT_TRUE(other.net.sent().empty()) << q.what;
    }
}

TEST_F(Sending, AnEditChangesTheLineAtOnceAndTellsTheService) {
    h.app.room_msgs.push_back(Msg::now("m-1", "db-1", "Ada", "", "helo", {}, std::nullopt, true));
    // The pair holds the id of the message being edited and the draft of its new text.
    h.app.editing = std::pair{std::string("m-1"), std::string("  ")};
    h.app.save_edit();
    EXPECT_TRUE(h.app.editing) << "an empty edit keeps the editor open";
    EXPECT_TRUE(ws().empty());

    h.app.editing = std::pair{std::string("m-1"), std::string(" hello ")};
    h.app.save_edit();
    EXPECT_FALSE(h.app.editing);
    // The line changes without waiting for the service, and both the line and the request get the
    // trimmed text.
    EXPECT_EQ(h.app.room_msgs[0].text, "hello");
    EXPECT_TRUE(h.app.room_msgs[0].edited);
    EXPECT_EQ(ws(), (std::vector<CM>{CM{CM::EditMessage{"m-1", "hello"}}}));

    h.app.view = View::pm_of("db-2");
    h.app.pm_msgs["db-2"].push_back(Msg::now("d-1-1", "db-1", "Ada", "", "yo", {}, std::nullopt, true));
    h.app.editing = std::pair{std::string("d-1-1"), std::string("yes")};
    h.app.save_edit();
    EXPECT_EQ(h.app.pm_msgs["db-2"][0].text, "yes");
    // The open view decides the kind of request: a private edit also has to name the partner.
    EXPECT_EQ(ws(), (std::vector<CM>{CM{CM::EditPrivateMessage{"db-2", "d-1-1", "yes"}}}));
}

TEST_F(Sending, ReactionsAndMutesAreAskedOfTheService) {
    h.app.reaction_menu = "m-1";
    h.app.toggle_reaction("m-1", "👍");
    EXPECT_FALSE(h.app.reaction_menu);
    h.app.view = View::pm_of("db-2");
    h.app.toggle_reaction("d-1-1", "🎉");
    // At home there is no conversation to address, so this reaction sends nothing. That is why the
    // list at the end holds two reactions and not three.
    h.app.view = View::home();
    h.app.toggle_reaction("m-1", "👍");
    h.app.toggle_mute_user("db-9");
    // The mute takes effect locally at once; the service is told with true for muting and false
    // for lifting it.
    EXPECT_TRUE(h.app.muted.contains("db-9"));
    h.app.toggle_mute_user("db-9");
    EXPECT_FALSE(h.app.muted.contains("db-9"));
    EXPECT_EQ(ws(), (std::vector<CM>{CM{CM::Reaction{"m-1", "👍"}}, CM{CM::PrivateReaction{"db-2", "d-1-1", "🎉"}},
                                     CM{CM::MuteUser{"db-9", true}}, CM{CM::MuteUser{"db-9", false}}}));
}

TEST_F(Sending, MentionCandidatesArePresentUsersThenMembersDistinctByName) {
    for (const char* name : {"Ada", "Brook", "Cyrus"})
        h.app.room_users.push_back(protocol::UserData{std::string("db-") + name, name, "user", std::nullopt,
                                                      std::nullopt, std::nullopt});
    std::int32_t id = 1;
    // The ids run from 1 and the nameless member uses up 2, so Dana becomes "db-3". Brook is also
    // among the present users, and a member without a name is left out.
    for (const char* name : {"Brook", "", "Dana", "Eli", "Finn", "Gus", "Hal"}) {
        protocol::MemberInfo m;
        m.id = id++;
        m.name = name;
        h.app.members.push_back(m);
    }
    auto names = [](const std::vector<MentionHit>& hits) {
        Strings out;
        for (const auto& hit : hits) out.push_back(hit.name);
        return out;
    };
    auto all = h.app.mention_candidates("");
    // At most six are offered: the three present users, then Dana, Eli and Finn. Gus and Hal no
    // longer fit.
    EXPECT_EQ(names(all), (Strings{"Ada", "Brook", "Cyrus", "Dana", "Eli", "Finn"}));
    EXPECT_EQ(all[1].user_id, "db-Brook") << "the present user wins over the member";
    EXPECT_EQ(all[3].user_id, "db-3");
    // Members bring no role with them, so it stays empty.
    EXPECT_EQ(all[3].role, "");
    // The text may match anywhere in the name, and case does not matter.
    EXPECT_EQ(names(h.app.mention_candidates("RO")), (Strings{"Brook"}));
    // Hal is found here although the full list ended before him, so the filter has to run before
    // the cut to six.
    EXPECT_EQ(names(h.app.mention_candidates("a")), (Strings{"Ada", "Dana", "Hal"}));
}

TEST_F(Sending, RecentEmojiMoveToTheFrontKeepTwentyFourAndAreSaved) {
    h.app.config.recent_emoji = {"😀", "👍", "🎉"};
    h.app.note_recent_emoji("🎉");
    // An emoji already in the list is moved, not added a second time, so the length stays at
    // three.
    EXPECT_EQ(h.app.config.recent_emoji, (Strings{"🎉", "😀", "👍"}));
    Strings many;
    for (int i = 0; i < 24; ++i) many.push_back("e" + std::to_string(i));
    h.app.config.recent_emoji = many;
    h.app.note_recent_emoji("new");
    ASSERT_EQ(h.app.config.recent_emoji.size(), 24u);
    EXPECT_EQ(h.app.config.recent_emoji.front(), "new");
    // The new one makes twenty-five, so the oldest, e23, falls off the end.
    EXPECT_EQ(h.app.config.recent_emoji.back(), "e22");
    // Loading afresh shows that the change was written by note_recent_emoji() itself, with no
    // separate save.
    EXPECT_EQ(config::Config::load().recent_emoji, h.app.config.recent_emoji);
}

TEST_F(Sending, SaveDialogsSuggestTheNameAndCancelDoesNothing) {
    test::FakeDialogs dialogs;
    protocol::FileRef file;
    file.id = 12;
    file.filename = "report.pdf";
    // No answer has been set yet, so this dialog counts as cancelled, though it was opened and is
    // recorded.
    h.app.save_file(file);
    EXPECT_TRUE(h.sent().empty());
    dialogs.save_answer = "/home/ada/Downloads/report.pdf";
    h.app.save_file(file);
    EXPECT_EQ(h.sent(), (Strings{"Rest:SaveFile:12:/home/ada/Downloads/report.pdf"}));
    // What comes back is the path chosen in the dialog, not the suggested name. The export uses
    // the same dialog as attachments, under another title.
    EXPECT_EQ(App::export_target("tarnwick-data.json"), std::filesystem::path("/home/ada/Downloads/report.pdf"));
    // The three are the cancelled save, the completed one and the export, in that order.
    ASSERT_EQ(dialogs.saved.size(), 3u);
    EXPECT_EQ(dialogs.saved[0], (platform::SaveFileRequest{"Save attachment", "report.pdf"}));
    EXPECT_EQ(dialogs.saved[2], (platform::SaveFileRequest{"Save data", "tarnwick-data.json"}));
    dialogs.save_answer.reset();
    // A cancelled dialog gives no path at all, so the caller can tell it from a chosen one.
    EXPECT_FALSE(App::export_target("x.json"));
}

TEST_F(Sending, TheSaveDialogSuggestsOnlyASafeName) {
    test::FakeDialogs dialogs;
    // Only the part after the last separator is kept, and a backslash counts as one on every
    // platform. Line breaks and the direction override are taken out of what remains. A name that
    // is only ".." leaves nothing to suggest.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"../../escaped.txt", "escaped.txt"},
        {"/etc/passwd", "passwd"},
        {"~/x.txt", "x.txt"},
        {"..\\..\\win.txt", "win.txt"},
        {"a\nb.txt", "ab.txt"},
        {"..", ""},
        // Reads as "invoiceexe.pdf" with the override kept.
        {"invoice\u202Efdp.exe", "invoicefdp.exe"},
    };
    for (const auto& [given, suggested] : cases) {
        protocol::FileRef file;
        file.id = 1;
        file.filename = given;
        h.app.save_file(file);
        ASSERT_FALSE(dialogs.saved.empty());
        // Every save adds one request, so the last one belongs to this name. The dialog opens even
        // when the suggestion is empty.
        EXPECT_EQ(dialogs.saved.back().suggested_name, suggested) << given;
    }
}

}  // namespace
}  // namespace tarnwick::app
