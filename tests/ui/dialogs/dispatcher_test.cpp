// The dialog layer in the headless driver over the real router: each
// dialog's body, what its result sends, and how stacked modals close.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/app_harness.hpp"
#include "support/driver.hpp"
#include "theme/theme.hpp"
#include "ui/dialogs/dialogs.hpp"
#include "ui/draw.hpp"
#include "kit/focus.hpp"
#include "kit/memory.hpp"

namespace tarnwick {
namespace {

// Runs the dialogs through the real router with one private room, Attic (7), which the user has
// not entered. A test opens a dialog by setting its trigger in h.app, works it through the driver,
// and checks the trigger again together with the commands sent. Those pile up in log for the whole
// test, so a check for a second command of the same kind needs the log cleared first.
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // This setting belongs to the theme and not to the fixture, so it is set for each test and
        // not taken as another test left it.
        theme::set_touch_targets(false);
        h.app.token = "t";
        h.app.me->username = "ada";
        protocol::RoomInfo attic;
        attic.id = 7;
        attic.name = "Attic";
        attic.is_private = true;
        h.app.rooms = {attic};
        d.set_screen([this] { ui::draw(h.app, h.ctx); });
        d.frames(2);
    }
    // Everything sent so far (the tap hands each command over once).
    const std::vector<net::NetCommand>& commands() {
        for (auto& c : h.net.sent()) log.push_back(std::move(c));
        return log;
    }
    // Returns the first CreateRoom since the log was last cleared. After a second press on Create
    // it would still return the earlier one.
    std::optional<net::Rest::CreateRoom> created() {
        for (auto& c : commands())
            if (auto* r = std::get_if<net::NetCommand::Rest>(&c.kind))
                if (auto* made = std::get_if<net::Rest::CreateRoom>(&r->op.kind)) return *made;
        return std::nullopt;
    }
    // Compares whole descriptions, such as "Ws:JoinRoom:7", against everything gathered so far, so
    // a command sent much earlier in the test also counts.
    bool sent(const std::string& what) {
        for (const auto& c : commands())
            if (test::describe_command(c) == what) return true;
        return false;
    }

    std::vector<net::NetCommand> log;
    test::AppHarness h{test::SignedIn::ada};
    test::Driver d{{1180, 780}};
};

TEST_F(Dialogs, ANewRoomIsCreatedPrivateWithTheTrimmedNameAndTheFormEmptied) {
    h.app.new_room_open = true;
    d.frames(3);
    const auto* name = d.find(ui::kit::id_of("new-room-name"));
    ASSERT_TRUE(name);
    EXPECT_TRUE(name->focused) << "a fresh form starts in the name";
    const auto* create = d.find("Create");
    ASSERT_TRUE(create);
    EXPECT_FALSE(create->enabled);
    // These three spaces stay in the field. With "  Loft " typed after them the name has five
    // leading spaces, as the check after the refusal shows.
    d.type_text("   ");
    d.press(ImGuiKey_Enter);
    EXPECT_FALSE(created()) << "a name of spaces is no name";
    ASSERT_TRUE(d.click(ui::kit::id_of("new-room-name")));
    d.type_text("  Loft ");
    ASSERT_TRUE(d.click(ui::kit::id_of("new-room-password")));
    d.type_text("stairs");
    d.frames(2);
    ASSERT_TRUE(d.click("Create"));
    auto made = created();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, "Loft");
    EXPECT_TRUE(made->is_private);
    EXPECT_EQ(made->password, "stairs");
    // The capacity that goes out when the test leaves it untouched.
    EXPECT_EQ(made->max_capacity, 50);
    // Open with the form until the service answers; a refusal keeps it,
    // the room made empties and closes it.
    EXPECT_TRUE(h.app.new_room_open);
    h.apply(net::NetEvent{net::NetEvent::RoomCreateFailed{"A room with that name exists."}});
    d.frames(2);
    EXPECT_TRUE(h.app.new_room_open);
    EXPECT_TRUE(d.find("A room with that name exists."));
    // A refusal keeps the text exactly as typed; trimming applies to the name that is sent and not
    // to the field.
    EXPECT_EQ(h.app.new_room_name, "     Loft ");
    EXPECT_EQ(h.app.new_room_password, "stairs");
    ASSERT_TRUE(d.click("Create"));
    // Only the service's answer empties the form. The press on Create before it leaves the dialog
    // open.
    h.apply(net::NetEvent{net::NetEvent::RoomCreated{99}});
    EXPECT_FALSE(h.app.new_room_open);
    EXPECT_TRUE(h.app.new_room_name.empty());
    EXPECT_TRUE(h.app.new_room_password.empty());
}

TEST_F(Dialogs, AnEmptyPasswordCreatesARoomWithoutOneAndEnterInTheNameCreates) {
    h.app.new_room_open = true;
    d.frames(3);
    // No click is needed first, since a fresh form has its focus in the name.
    d.type_text("Loft");
    d.press(ImGuiKey_Enter);
    auto made = created();
    ASSERT_TRUE(made);
    // The untouched password goes out as no value at all and not as an empty string, which is what
    // makes the room one without a password.
    EXPECT_EQ(made->password, std::nullopt);
}

TEST_F(Dialogs, ThePasswordDialogFocusesOnceJoinsWithTheTypedPasswordAndForgets) {
    h.app.password_room = 7;
    d.frames(3);
    EXPECT_TRUE(d.find("Enter password for “Attic”:"));
    const auto* field = d.find(ui::kit::id_of("room-password-field"));
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->focused);
    d.type_text("stairs");
    d.press(ImGuiKey_Enter);
    EXPECT_TRUE(sent("Ws:JoinRoom:7"));
    // Open until the service answers; the join's success closes it.
    EXPECT_EQ(h.app.password_room, 7);
    // Reports that room 7 was joined. This, and not the Enter above, clears both the trigger and
    // the typed password.
    h.server(protocol::ServerMessage::RoomJoinSuccess{7, true});
    d.frames(2);
    EXPECT_FALSE(h.app.password_room);
    EXPECT_TRUE(h.app.room_password.empty());
    // The dialog remembers that it has already focused its field, so that it does so once and not
    // in every frame. That note must go when the dialog closes, or the next opening would not take
    // the focus.
    EXPECT_FALSE(ui::kit::recall<std::int32_t>(ui::kit::id_of("room-password-opened")))
        << "the next opening focuses the field again";
}

TEST_F(Dialogs, ThePasswordDialogForAnUnlistedRoomNamesItByNumberAndCancelCloses) {
    // Room 12 is not in the list, which holds only Attic, so there is no name to show.
    h.app.password_room = 12;
    d.frames(3);
    EXPECT_TRUE(d.find("Enter password for “Room 12”:"));
    ASSERT_TRUE(d.click("Cancel"));
    EXPECT_FALSE(h.app.password_room);
    EXPECT_FALSE(sent("Ws:JoinRoom:12"));
}

TEST_F(Dialogs, ConfirmingALeaveSendsItAndReturnsHome) {
    h.app.view = app::View::room_of(7);
    h.app.joined_room = 7;
    h.app.details_open = true;
    // The last value marks a leave for good. It selects the longer warning and the "Leave
    // permanently" button; with false the same kind asks only "Leave “Attic”?".
    h.app.confirm = app::confirm::Leave{"Attic", 7, true};
    d.frames(3);
    EXPECT_TRUE(d.find("Leave “Attic” for good? You will need the password or a new invite to come back."));
    ASSERT_TRUE(d.click("Leave permanently"));
    EXPECT_TRUE(sent("Ws:LeaveRoom"));
    // No answer from the service is fed in, so the view, the joined room and the details pane are
    // all reset by the press itself.
    EXPECT_TRUE(h.app.view.is_home());
    EXPECT_FALSE(h.app.joined_room);
    EXPECT_FALSE(h.app.details_open);
    EXPECT_FALSE(h.app.confirm);
}

TEST_F(Dialogs, ConfirmationsByKind) {
    // The second value of DeleteMessage picks the command: without a partner it deletes a room
    // message, with "db-2" a private one. Kick holds the user before the room, while its command
    // names the room first, so {"Brook", 2, 7} becomes "7:2".
    struct Case {
        app::Confirm confirm;
        const char* title;
        const char* body;
        const char* button;
        const char* sends;
    } cases[] = {
        {app::confirm::DeleteMessage{"m-1", std::nullopt}, "Delete message", "Delete this message?", "Delete",
         "Ws:DeleteMessage"},
        {app::confirm::DeleteMessage{"m-2", "db-2"}, "Delete message", "Delete this message?", "Delete",
         "Ws:DeletePrivateMessage"},
        {app::confirm::Leave{"Attic", 7, false}, "Leave room", "Leave “Attic”?", "Leave", "Ws:LeaveRoom"},
        {app::confirm::DeleteRoom{"Attic", 7}, "Delete room",
         "Delete “Attic” for everyone? Its messages and files will be gone for good.", "Delete for everyone",
         "Rest:AdminDeleteRoom:7"},
        {app::confirm::Kick{"Brook", 2, 7}, "Kick", "Kick Brook from the room for 1 day?", "Kick",
         "Rest:AdminKick:7:2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const auto texts = ui::dialogs::confirm_texts(c.confirm);
        EXPECT_EQ(texts.title, c.title);
        EXPECT_EQ(texts.body, c.body);
        EXPECT_EQ(texts.button, c.button);
        // Fetches what is still waiting before the log is cleared. Without this step, commands
        // left from the previous case would turn up in this one's check.
        commands();
        log.clear();
        // Each case starts from the same view, whatever the confirmation before it did.
        h.app.view = app::View::home();
        h.app.confirm = c.confirm;
        d.frames(3);
        ASSERT_TRUE(d.find(c.body));
        // The button, not the title of the same text.
        const auto& drawn = ui::kit::widget_log();
        auto button = std::find_if(drawn.begin(), drawn.end(), [&](const auto& w) {
            return w.role == ui::kit::Role::Button && w.label == c.button;
        });
        ASSERT_NE(button, drawn.end());
        d.press_at(button->rect.GetCenter());
        EXPECT_TRUE(sent(c.sends));
        EXPECT_FALSE(h.app.confirm);
        d.frames(2);
        // The next dialog's button stands where this one was: a press there
        // sooner would be the second half of a double-click, not its own.
        d.advance(1.0);
    }
}

TEST_F(Dialogs, StackedModalsCloseTopMostFirstOnEscape) {
    h.app.password_room = 7;
    // Both triggers are set before the first frame, so the stacking comes from the order in which
    // the layer draws its modals and not from which was opened first.
    h.app.confirm = app::confirm::DeleteMessage{"m-1", std::nullopt};
    d.frames(3);
    ASSERT_TRUE(d.find("Private room"));
    ASSERT_TRUE(d.find("Delete this message?"));
    // The password field takes the focus when its dialog opens. It is cleared so that Escape is
    // tried on the modals and not on a field.
    ui::kit::clear_focus();
    d.frames(2);
    d.press(ImGuiKey_Escape);
    EXPECT_FALSE(h.app.confirm) << "the later modal is on top";
    EXPECT_TRUE(h.app.password_room);
    d.frames(2);
    d.press(ImGuiKey_Escape);
    EXPECT_FALSE(h.app.password_room);
    // Escape dismisses the confirmation without carrying it out.
    EXPECT_FALSE(sent("Ws:DeleteMessage"));
}

TEST_F(Dialogs, TheMediaViewerIsTheFirstModalSoAnyLaterOneStandsInFrontOfIt) {
    protocol::FileRef picture;
    picture.id = 9;
    picture.filename = "beach.jpg";
    h.app.viewer = picture;
    // Both are set before any frame is drawn, so only the drawing order can put the attach menu in
    // front of the viewer.
    h.app.attach_open = true;
    d.frames(3);
    ASSERT_TRUE(d.find("beach.jpg"));
    ASSERT_TRUE(d.find("Attach"));
    ui::kit::clear_focus();
    d.frames(2);
    d.press(ImGuiKey_Escape);
    EXPECT_FALSE(h.app.attach_open) << "the attach menu is on top";
    EXPECT_TRUE(h.app.viewer);
    d.frames(2);
    d.press(ImGuiKey_Escape);
    EXPECT_FALSE(h.app.viewer);
}

TEST_F(Dialogs, ARenameSendsTheTrimmedNameUnlessItIsTooShortOrUnchanged) {
    // Returns the first rename in the log, which is why the log is cleared before the second half:
    // otherwise "A b" would be found again.
    auto renamed = [&]() -> std::optional<std::string> {
        for (auto& c : commands())
            if (auto* r = std::get_if<net::NetCommand::Rest>(&c.kind))
                if (auto* op = std::get_if<net::Rest::RenameRoom>(&r->op.kind)) return op->name;
        return std::nullopt;
    };
    // Trimmed, this is the single letter "A", so Save stays disabled even though the raw text has
    // four characters.
    h.app.rename_room = std::pair{7, std::string("  A ")};
    d.frames(3);
    EXPECT_TRUE(d.find("New name for the room"));
    ASSERT_TRUE(d.find("Save"));
    EXPECT_FALSE(d.find("Save")->enabled) << "one character is too short";
    ASSERT_TRUE(d.click(ui::kit::id_of("rename-room-name")));
    // Puts the cursor behind the trailing space, so the typed letter gives "  A b", which is sent
    // as "A b".
    d.press(ImGuiKey_End);
    d.type_text("b");
    d.frames(2);
    EXPECT_EQ(h.app.rename_room->second, "  A b") << "typing persists from frame to frame";
    ASSERT_TRUE(d.click("Save"));
    EXPECT_EQ(renamed(), "A b");
    EXPECT_FALSE(h.app.rename_room);

    log.clear();
    // Trims to "Attic", the name the room still has because no answer to the first rename was
    // applied. Saving closes the dialog and sends nothing.
    h.app.rename_room = std::pair{7, std::string(" Attic  ")};
    d.frames(3);
    ASSERT_TRUE(d.click("Save"));
    EXPECT_FALSE(h.app.rename_room);
    EXPECT_FALSE(renamed()) << "the current name is not sent again";
}

TEST_F(Dialogs, ClearingHistoryRemembersTheRoomAndSendsIt) {
    h.app.clear_room = 7;
    d.frames(3);
    EXPECT_TRUE(d.find("Delete every message, pinned message, shared file and task list in “Attic”? The room and "
                       "its members stay. This cannot be undone."));
    const auto& drawn = ui::kit::widget_log();
    // Searched by role as well as label, so that other text reading "Clear history" cannot be
    // taken for the button.
    auto button = std::find_if(drawn.begin(), drawn.end(), [](const auto& w) {
        return w.role == ui::kit::Role::Button && w.label == "Clear history";
    });
    ASSERT_NE(button, drawn.end());
    d.press_at(button->rect.GetCenter());
    EXPECT_FALSE(h.app.clear_room);
    // The trigger is gone once the dialog closes, so the room is kept here while the request is on
    // its way.
    EXPECT_EQ(h.app.clearing_room, 7);
    bool cleared = false;
    for (auto& c : commands())
        if (auto* r = std::get_if<net::NetCommand::Rest>(&c.kind))
            cleared |= std::holds_alternative<net::Rest::ClearHistory>(r->op.kind);
    EXPECT_TRUE(cleared);
}

TEST_F(Dialogs, TriggersWithNothingToShowAreClearedInTheirFrame) {
    // The user's own pending request does not count as incoming, so the requests dialog has
    // nothing to list.
    protocol::ContactRow sent_by_me;
    sent_by_me.status = "pending";
    sent_by_me.direction = "outgoing";
    h.app.contact_rows = {sent_by_me};
    h.app.requests_open = true;
    h.app.invite_open = true;
    // A single frame on purpose: a trigger with nothing to show must not survive the frame that
    // finds it.
    d.frame();
    EXPECT_FALSE(h.app.requests_open) << "no incoming request";
    EXPECT_FALSE(h.app.invite_open) << "the dashboard has no room to invite to";
    // Only the direction changes, so it alone decides that the dialog now stays open.
    protocol::ContactRow incoming = sent_by_me;
    incoming.direction = "incoming";
    h.app.contact_rows.push_back(incoming);
    h.app.requests_open = true;
    d.frame();
    EXPECT_TRUE(h.app.requests_open);
}

TEST(DialogWidth, ThePhoneLayoutLeaves16PointsEachSide) {
    // Only the narrow layout limits the width: 400 in a 300 point window stays 400 when not
    // narrow, while 380 shrinks to 220 in the same window. Widths that already fit, such as 340 in
    // 500, are kept and never stretched.
    struct Case {
        float wanted;
        bool narrow;
        float window;
        float width;
    } cases[] = {{400, false, 300, 400}, {380, true, 300, 220}, {440, true, 500, 416},
                 {340, true, 500, 340},  {420, true, 1000, 420}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(ui::dialogs::content_width(c.wanted, c.narrow, c.window), c.width);
}

}  // namespace
}  // namespace tarnwick
