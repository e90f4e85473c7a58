// The dashboard and the side list in the headless driver over the real
// router: what the lists show, what a click does and what goes out.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/app_harness.hpp"
#include "support/driver.hpp"
#include "support/open_room.hpp"
#include "theme/theme.hpp"
#include "ui/draw.hpp"
#include "ui/home/home.hpp"

namespace tarnwick {
namespace {

// The defaults give a public room the user already belongs to, so a call spells out only what
// differs from that.
protocol::RoomInfo room(std::int32_t id, std::string name, bool is_private = false, bool member = true) {
    protocol::RoomInfo r;
    r.id = id;
    r.name = std::move(name);
    r.is_private = is_private;
    r.is_member = member;
    return r;
}

app::Contact partner(std::string peer, std::string name, std::string preview, std::uint32_t unread = 0) {
    app::Contact c;
    c.peer_id = std::move(peer);
    c.name = std::move(name);
    c.preview = std::move(preview);
    c.unread = unread;
    return c;
}

class Dashboard : public ::testing::Test {
protected:
    void SetUp() override {
        test::signed_in(h);
        h.app.rooms = {room(1, "General"), room(2, "Garden club"), room(3, "Attic", true, false)};
        // The list index is one less than the id: rooms[2] is Attic, id 3, the private room the
        // user is not a member of.
        h.app.rooms[2].has_password = true;
        // The first preview holds a line break and the second nothing but white space, the two
        // inputs that preview_text has to rewrite.
        h.app.contacts = {partner("db-2", "Brook", "see you\nat noon", 3), partner("db-3", "Cyrus", "  \n ")};
        // The whole router is drawn, so changing the view, the token or the window size in a test
        // changes the screen just as it does in the program.
        d.set_screen([this] { ui::draw(h.app, h.ctx); });
        d.frames(3);
    }
    // Everything sent so far (the tap hands each command over once).
    const std::vector<std::string>& commands() {
        for (auto& c : h.sent()) log.push_back(std::move(c));
        return log;
    }
    // The text must match in full, so "Rest:RoomSearch:g" would not count as "Rest:RoomSearch:ga".
    bool sent(const std::string& what) {
        const auto& all = commands();
        return std::find(all.begin(), all.end(), what) != all.end();
    }

    // It is never emptied during a test. An EXPECT_FALSE(sent(...)) therefore covers everything
    // since the start, and an EXPECT_TRUE can also be met by an earlier step.
    std::vector<std::string> log;

    test::AppHarness h{test::SignedIn::ada};
    // By the placement tests 1180 is the widest window that still has two columns. All three cards
    // are on screen there, so rooms and conversations can be found without switching lists.
    test::Driver d{{1180, 780}};
};

TEST_F(Dashboard, ListsShowRoomsAndConversationsWithTheirPreviewLines) {
    EXPECT_TRUE(d.find("General"));
    EXPECT_TRUE(d.find("Garden club"));
    EXPECT_TRUE(d.find("see you at noon")) << "a two-line preview is shown on one line";
    EXPECT_TRUE(d.find("Direct message")) << "a blank preview";
    EXPECT_TRUE(d.find("Contacts"));
    EXPECT_FALSE(d.find("Offline")) << "no dot while connected";
}

TEST_F(Dashboard, ClickingARoomJoinsItAndAPrivateOneWithAPasswordAsksForIt) {
    ASSERT_TRUE(d.click("General"));
    EXPECT_TRUE(sent("Ws:JoinRoom:1"));
    // The next click is meant for the dashboard's own list, so the view is put back to home
    // whatever the join did to it.
    h.app.view = app::View::home();
    d.frames(2);
    ASSERT_TRUE(d.click("Attic"));
    // The field holds the room's id, not its place in the list. Setting it takes the place of the
    // join, which must not go out before a password is given.
    EXPECT_EQ(h.app.password_room, 3);
    EXPECT_FALSE(sent("Ws:JoinRoom:3"));
}

TEST_F(Dashboard, TheRoomQueryFiltersLocallyThenShowsTheServicesResults) {
    ASSERT_TRUE(d.click(ui::kit::id_of("dash-room-search")));
    // General and Garden club contain a "g" and Attic does not. The next letter makes the query
    // "ga", which drops General too.
    d.type_text("g");
    d.frames(2);
    EXPECT_TRUE(d.find("General"));
    EXPECT_TRUE(d.find("Garden club"));
    EXPECT_FALSE(d.find("Attic"));
    d.type_text("a");
    d.frames(2);
    EXPECT_TRUE(d.find("Garden club"));
    EXPECT_FALSE(d.find("General"));
    // The local filter has already followed the typing by this point, while the request to the
    // service waits until the typing has paused.
    EXPECT_FALSE(sent("Rest:RoomSearch:ga")) << "sent before the pause";
    // This moves the driver's time past the pause without really waiting; the frames after it are
    // what let the page notice.
    d.advance(0.3);
    d.frames(2);
    EXPECT_TRUE(sent("Rest:RoomSearch:ga"));
    // Results carry the query they answer, and here it equals the typed text. An empty answer
    // reads "No rooms found.", unlike the "No rooms yet." of the local filter.
    h.app.room_hits = {"ga", {}};
    d.frames(2);
    EXPECT_TRUE(d.find("No rooms found."));
    // Gallery is not in the app's own room list, so finding it proves that the row comes from the
    // service's results.
    h.app.room_hits = {"ga", {room(9, "Gallery", true, false)}};
    d.frames(2);
    EXPECT_TRUE(d.find("Search results"));
    EXPECT_TRUE(d.find("Gallery"));
}

TEST_F(Dashboard, AnEmptyLocalFilterSaysNoRoomsYet) {
    // The query is set in the state and not typed. No time is advanced either, so the text seen is
    // that of the local filter.
    h.app.room_query = "z";
    d.frames(2);
    EXPECT_TRUE(d.find("No rooms yet."));
    h.app.rooms.clear();
    h.app.contacts.clear();
    h.app.room_query.clear();
    d.frames(2);
    EXPECT_TRUE(d.find("No rooms yet."));
    EXPECT_TRUE(d.find("No conversations yet"));
}

TEST_F(Dashboard, CreateRoomOpensTheDialogAndAConversationRowOpensThePm) {
    ASSERT_TRUE(d.click("Create Room"));
    EXPECT_TRUE(h.app.new_room_open);
    // The dialog is closed through its flag so that the next click reaches the conversation row
    // behind it.
    h.app.new_room_open = false;
    d.frames(2);
    ASSERT_TRUE(d.click("Brook"));
    EXPECT_TRUE(h.app.view.is_pm());
    // The view is keyed by the contact's peer id, not by the name that was clicked.
    EXPECT_EQ(h.app.view.peer, "db-2");
}

TEST_F(Dashboard, TheAccountMenuOffersAdministrationOnlyToExactAdminRoles) {
    struct Case {
        // The comparison is case-sensitive: "Admin" with a capital gets the menu without the
        // administration entry.
        const char* role;
        bool admin;
    } cases[] = {{"admin", true}, {"superadmin", true}, {"Admin", false}, {"user", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role);
        h.app.me->role = c.role;
        d.frames(2);
        ASSERT_TRUE(d.click("Account"));
        d.frames(2);
        ASSERT_TRUE(d.find("Profile & settings"));
        EXPECT_TRUE(d.find("@ada"));
        EXPECT_EQ(d.find("Admin Panel") != nullptr, c.admin);
        // The menu is closed before the next role is set, so every case opens it afresh and a
        // leftover entry cannot pass for a new one.
        d.press(ImGuiKey_Escape);
        d.frames(2);
        EXPECT_FALSE(d.find("Profile & settings")) << "Escape closes the menu";
    }
    h.app.me->role = "admin";
    d.frames(2);
    ASSERT_TRUE(d.click("Account"));
    d.frames(2);
    ASSERT_TRUE(d.click("Admin Panel"));
    EXPECT_TRUE(h.app.admin_open);
    const auto& all = commands();
    std::vector<std::string> lists;
    // rfind with position 0 works as a starts-with test, so unrelated traffic is ignored. The
    // comparison after it then demands these three lists, once each and in this order.
    std::copy_if(all.begin(), all.end(), std::back_inserter(lists),
                 [](const auto& s) { return s.rfind("Rest:AdminList:", 0) == 0; });
    EXPECT_EQ(lists, (std::vector<std::string>{"Rest:AdminList:rooms", "Rest:AdminList:users",
                                               "Rest:AdminList:active-users"}));
}

TEST_F(Dashboard, SignOutFromTheMenuReturnsToTheSignInCard) {
    ASSERT_TRUE(d.click("Account"));
    d.frames(2);
    ASSERT_TRUE(d.click("Sign out"));
    d.frames(2);
    EXPECT_EQ(ui::screen_for(h.app), ui::Screen::SignIn);
    EXPECT_TRUE(sent("Logout"));
    // The names must be gone from what is drawn as well, not only the screen changed in the state.
    EXPECT_FALSE(d.find("General"));
    EXPECT_FALSE(d.find("Brook"));
}

TEST_F(Dashboard, TheConnectionDotTellsTheState) {
    // An error text replaces the name of the state: the two Disconnected cases differ only in
    // conn_error, and the second shows the error itself.
    struct Case {
        app::ConnState state;
        std::optional<std::string> error;
        const char* text;
    } cases[] = {{app::ConnState::Offline, {}, "Offline"},
                 {app::ConnState::Connecting, {}, "Connecting…"},
                 {app::ConnState::Disconnected, {}, "Disconnected"},
                 {app::ConnState::Disconnected, "Could not reach the server: refused", "Could not reach the server: refused"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        h.app.conn = c.state;
        h.app.conn_error = c.error;
        d.frames(2);
        EXPECT_TRUE(d.find(ui::kit::id_of("connection-dot")));
        EXPECT_TRUE(d.find(c.text));
    }
    h.app.conn = app::ConnState::Connected;
    d.frames(2);
    EXPECT_FALSE(d.find(ui::kit::id_of("connection-dot")));
}

TEST_F(Dashboard, ThePhoneSwitchCountsListsAndReloadsContacts) {
    // A width of 600 is below both the dashboard's phone limit of 760 and the router's 640, so one
    // card with the list switch is drawn.
    ImGui::GetIO().DisplaySize = {600, 780};
    h.app.rooms[1].unread = true;
    h.app.rooms[2].is_new = true;
    d.frames(3);
    EXPECT_TRUE(d.find("Brook")) << "the Chats list is shown first";
    ASSERT_TRUE(d.click("Rooms"));
    EXPECT_EQ(h.app.home_tab, app::HomeTab::Rooms);
    d.frames(2);
    EXPECT_TRUE(d.find("General"));
    EXPECT_FALSE(d.find("Brook"));
    ASSERT_TRUE(d.click("Contacts"));
    EXPECT_EQ(h.app.home_tab, app::HomeTab::Contacts);
    // Choosing Contacts does two things: it changes the tab and asks the service for the list
    // again.
    EXPECT_TRUE(sent("Rest:Contacts"));
}

// The data is the same as for the dashboard, but these tests set the view to a room or a
// conversation, where the narrower list stands beside the content.
class SideList : public Dashboard {};

TEST_F(SideList, ClickingTheOpenRoomDoesNothingAnotherRoomIsJoined) {
    // Both values are set because an open room consists of the view showing it and the joined room
    // behind it.
    h.app.joined_room = 1;
    h.app.view = app::View::room_of(1);
    d.frames(3);
    ASSERT_TRUE(d.find(ui::kit::id_of("side-room-search")));
    ASSERT_TRUE(d.click("General"));
    EXPECT_FALSE(sent("Ws:JoinRoom:1"));
    ASSERT_TRUE(d.click("Garden club"));
    EXPECT_TRUE(sent("Ws:JoinRoom:2"));
}

TEST_F(SideList, InAConversationItListsConversationsAndIsGoneBelow640) {
    h.app.view = app::View::pm_of("db-2");
    d.frames(3);
    // Cyrus is looked for because Brook's conversation is the open one, and her name could be
    // found there without the list.
    EXPECT_TRUE(d.find("Cyrus"));
    EXPECT_FALSE(d.find(ui::kit::id_of("side-room-search")));
    ImGui::GetIO().DisplaySize = {640, 780};
    d.frames(2);
    EXPECT_TRUE(d.find("Cyrus")) << "exactly 640 is wide";
    ImGui::GetIO().DisplaySize = {639, 780};
    d.frames(2);
    EXPECT_FALSE(d.find("Cyrus"));
}

TEST(RoomFilter, TrimmedAnyCaseAndInOrder) {
    std::vector<protocol::RoomInfo> rooms = {room(1, "General"), room(2, "Garden club"), room(3, "ÉCOLE")};
    // filter_rooms yields pointers to the matching rooms, so the lambda copies the names out for a
    // comparison that also checks their order.
    auto names = [&](std::string_view q) {
        std::vector<std::string> out;
        for (const auto* r : ui::home::filter_rooms(rooms, q)) out.push_back(r->name);
        return out;
    };
    EXPECT_EQ(names(""), (std::vector<std::string>{"General", "Garden club", "ÉCOLE"}));
    EXPECT_EQ(names("  GEN "), (std::vector<std::string>{"General"}));
    EXPECT_EQ(names("g"), (std::vector<std::string>{"General", "Garden club"}));
    // Folding the case has to work beyond ASCII: the lower-case é must match the capital É.
    EXPECT_EQ(names("école"), (std::vector<std::string>{"ÉCOLE"}));
    EXPECT_TRUE(names("zzz").empty());
}

TEST(PreviewText, BlankIsDirectMessageAndLineBreaksAreSpaces) {
    EXPECT_EQ(ui::home::preview_text(""), "Direct message");
    // Tabs and line breaks count as blank too. The fallback depends on there being no visible
    // character, not on the text being empty.
    EXPECT_EQ(ui::home::preview_text(" \n \t"), "Direct message");
    EXPECT_EQ(ui::home::preview_text("a\nb"), "a b");
}

}  // namespace
}  // namespace tarnwick
