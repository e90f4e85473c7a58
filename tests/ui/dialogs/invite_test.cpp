// The invite dialog: what its text names, and what the dialog layer sends.
#include <gtest/gtest.h>

#include "support/app_harness.hpp"
#include "support/driver.hpp"
#include "theme/theme.hpp"
#include "ui/dialogs/dialogs.hpp"
#include "ui/draw.hpp"
#include "kit/id.hpp"

namespace tarnwick {
namespace {

using K = ui::dialogs::InviteTarget::Kind;

// Leading @ signs mark a user name and are removed, however many there are, so "@@ann" gives
// "ann". A further @ after them makes the text neither a name nor an address. Invalid text comes
// back with an empty value.
TEST(InviteTarget, AddressesUserNamesAndTheRest) {
    struct Case {
        const char* text;
        K kind;
        const char* value;
    };
    const Case cases[] = {
        {"ann@example.test", K::Email, "ann@example.test"},
        {"ann", K::Username, "ann"},
        {"@ann", K::Username, "ann"},
        {"@@ann", K::Username, "ann"},
        {"@ann@example.test", K::Invalid, ""},
        {"@", K::Invalid, ""},
        {"two words", K::Invalid, ""},
    };
    for (const Case& c : cases) {
        const auto t = ui::dialogs::invite_target(c.text);
        EXPECT_EQ(t.kind, c.kind) << c.text;
        EXPECT_EQ(t.value, c.value) << c.text;
    }
}

class InviteDialog : public ::testing::Test {
protected:
    void SetUp() override {
        theme::set_touch_targets(false);
        h.app.token = "t";
        h.app.me->username = "ada";
        protocol::RoomInfo r;
        r.id = 4;
        r.name = "Secret";
        r.is_private = true;
        r.is_member = true;
        h.app.rooms = {r};
        // The dialog needs an open room to invite to; on the home view its trigger would be
        // cleared in the next frame.
        h.app.view = app::View::room_of(4);
        d.set_screen([this] { ui::draw(h.app, h.ctx); });
        d.frames(2);
        h.app.invite_open = true;
        // Lets the dialog open and its field take the focus, so the tests can type without
        // clicking first.
        d.frames(3);
        h.sent();
    }
    test::AppHarness h{test::SignedIn::ada};
    test::Driver d{{1180, 780}};
};

TEST_F(InviteDialog, AUserNameGoesOutAndClosesTheDialog) {
    d.type_text("@brook");
    d.frames(2);
    d.press(ImGuiKey_Enter);
    d.frames(2);
    const auto sent = h.rest_ops<net::Rest::InviteByUsername>();
    ASSERT_EQ(sent.size(), 1u) << "the field has the focus when the dialog opens";
    EXPECT_EQ(sent[0].room_id, 4);
    // The typed @ is not part of the name that goes out.
    EXPECT_EQ(sent[0].username, "brook");
    EXPECT_FALSE(h.app.invite_open);
    EXPECT_EQ(h.app.invite_query, "");
}

TEST_F(InviteDialog, ATextThatNamesNobodyKeepsTheDialogWithANotice) {
    // Reads as neither an address nor a user name, so the dialog must keep the text for the user
    // to correct.
    d.type_text("@ann@x");
    d.press(ImGuiKey_Enter);
    d.frames(2);
    EXPECT_TRUE(h.app.invite_open);
    EXPECT_EQ(h.app.invite_query, "@ann@x");
    ASSERT_TRUE(h.app.pending_notice);
    EXPECT_EQ(h.app.pending_notice->text, "Enter an email address or a @username.");
    EXPECT_TRUE(h.app.pending_notice->error);
}

}  // namespace
}  // namespace tarnwick
